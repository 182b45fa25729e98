#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class fArcProgress;
}

// "Progress": what a ZIP run or an extraction is doing, how far it is, and Cancel. The run works on
// a worker; its calls reach this window on the window's thread.
class fArcProgress : public QDialog {
    Q_OBJECT
public:
    explicit fArcProgress(QWidget* parent = nullptr, const QString& fontName = {});
    ~fArcProgress() override;

    // The text the percentage is put in front of in the caption.
    void SetCaption(const QString& text) { m_captionText = text; }
    // Shows a non-empty text in lower case.
    void Summary(const QString& text);
    // value < 0 keeps the bar's value, max <= 0 keeps its maximum.
    void SetPrg1(qint64 value, qint64 max);
    void SetAction(const QString& caption);
    void SetFile(const QString& folder, const QString& file);
    bool Canceled() const { return m_canceled; }

public slots:
    void Cancel();

protected:
    void reject() override;

private:
    void showBar();

    std::unique_ptr<Ui::fArcProgress> ui;
    QString m_captionText;
    qint64 m_value = 0;
    qint64 m_max = 0;
    int m_lastPercent = -1;
    bool m_canceled = false;
};
