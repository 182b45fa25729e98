#pragma once

#include "ftp/engine/FtpTypes.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace Ui {
class fFTPProgress;
}
class QProgressBar;

// The progress window of a batch: the file bar, the total bar, speed and times, and Cancel.
class fFTPProgress : public QWidget {
    Q_OBJECT
public:
    explicit fFTPProgress(QWidget* ftpWindow);
    ~fFTPProgress() override;

    void SetCaption(const QString& caption);
    // What the stop question calls the connection.
    void SetProtocol(FtpProtocol protocol) { m_protocol = protocol; }
    void SetPrg1(double value, double maximum);
    void SetPrg2(double value, double maximum);
    void SetLabels(const QString& from, const QString& to, const QString& file);
    void Show(const FtpProgress& progress);
    bool Busy() const { return m_busy; }
    // The window is closed: the run ends.
    void Unload();
    // The once-a-second update of the texts.
    void Tick();

signals:
    void Unloaded();
    // "&Cancel" pressed and the stop agreed to: the window stops the transfer at once.
    void CancelRequested();

private:
    void askCancel();
    void setPrg(int bar, double value, double maximum);

    std::unique_ptr<Ui::fFTPProgress> ui;
    QTimer m_timer;
    QElapsedTimer m_started;
    QString m_caption;
    double m_values[2] = {0, 0};
    double m_maxima[2] = {0, 0};
    bool m_busy = false;
    FtpProtocol m_protocol = FtpProtocol::Ftp;
};
