#pragma once

#include <QDialog>

#include <memory>
#include <optional>

namespace Ui {
class fArcPassword;
}

// "Password": a masked box whose OK is enabled only while it holds text. The packing engine asks
// with it, and so does every archiver library that meets an encrypted member.
class fArcPassword : public QDialog {
    Q_OBJECT
public:
    explicit fArcPassword(QWidget* parent = nullptr, const QString& fontName = {});
    ~fArcPassword() override;

    QString Password() const { return m_password; }
    bool Cancelled() const { return m_cancelled; }
    void SetPrompt(const QString& text);

    // Shows the window modally, centred on the screen; the password, or nothing when cancelled
    // or left empty.
    static std::optional<QString> Ask(const QString& prompt, const QString& fontName = {});
    // The running program's archive password questions are answered by this window, in the font.
    static void Route(const QString& fontName);

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void onOk();

    std::unique_ptr<Ui::fArcPassword> ui;
    QString m_password;
    bool m_cancelled = false;
};
