#pragma once

#include "ftp/engine/FtpTypes.h"

#include "common/Result.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class FtpReplyWait;
class FtpRemoteSession;
class QWidget;
class fFTPProgress;

// The FTP window's transfers and their progress window: a transfer starts with the progress
// window shown and the controls that would change the folder locked, shows what the engine
// reports on the way, stops at once on the progress window's Cancel, and ends with both undone.
class FtpTransferRunner : public QObject {
    Q_OBJECT
public:
    using Then = std::function<void(const common::Status&)>;

    // locked: the controls disabled while a transfer runs.
    FtpTransferRunner(FtpRemoteSession& session, FtpReplyWait& wait, QWidget* window, QList<QWidget*> locked);

    // The server's name, shown in the progress window's labels.
    void SetHost(const QString& host) { m_host = host; }
    // A started transfer: what follows once it ended gets its status.
    void Run(const QString& caption, FtpOperationId id, Then then);
    // A file of the current remote folder downloaded into the temporary folder and opened.
    void OpenRemoteFile(const QString& name, qint64 size, Then then);
    // The progress window is open.
    bool Busy() const;
    void EndProgress();

signals:
    // The progress window is shown (true) or closed (false): the window locks or unlocks its menu.
    void Locked(bool locked);

private:
    void startProgress(const QString& caption);
    void showFile(const FtpFileTransfer& file);
    void openLocalCopy(const QString& path);

    FtpRemoteSession& m_session;
    FtpReplyWait& m_wait;
    QWidget* m_window;
    QList<QWidget*> m_locked;
    QPointer<fFTPProgress> m_progress;
    QString m_host;
};
