#pragma once

#include "platform/shell/FileOpProgress.h"

#include <QDialog>
#include <QElapsedTimer>

#include <memory>

namespace Ui {
class FileProgressDialog;
}

namespace platform {

// The progress window of a file operation: shown once the operation has taken a moment, with the
// item being worked on, a bar and a Cancel button. Shown, it is modal: the operation's caller waits
// for it, so nothing else of the program may start meanwhile.
class FileProgressDialog : public QDialog, public FileOpProgress {
    Q_OBJECT
public:
    explicit FileProgressDialog(QWidget* parent = nullptr);
    ~FileProgressDialog() override;

    void counting(const QString& title, int items, qint64 bytes) override;
    void start(const QString& title, qint64 totalBytes, int totalItems) override;
    void setItem(const QString& from, const QString& to) override;
    void advance(qint64 bytesDone, int itemsDone) override;
    bool cancelled() const override { return m_cancelled; }
    void finish() override;
    void setCancelHandler(std::function<void()> handler) override { m_cancelHandler = std::move(handler); }

    // How long an operation runs before the window appears.
    void setShowDelay(int ms) { m_showDelayMs = ms; }

protected:
    void reject() override;

private:
    void showWhenDue();
    void cancel();

    std::unique_ptr<Ui::FileProgressDialog> m_ui;
    QElapsedTimer m_started;
    QString m_title;
    qint64 m_totalBytes = 0;
    bool m_cancelled = false;
    std::function<void()> m_cancelHandler;
    int m_showDelayMs = 700;
};

} // namespace platform
