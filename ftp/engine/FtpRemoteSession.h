#pragma once

#include "ftp/engine/FtpConnectionParams.h"
#include "ftp/engine/FtpListingSource.h"
#include "ftp/engine/FtpTransferHost.h"
#include "ftp/engine/FtpTypes.h"

#include "common/Result.h"

#include <QList>
#include <QObject>
#include <QString>

// The connection behind the FTP window, FTP or SFTP: the commands the window gives and the
// notifications it gets. Each command returns its operation's number at once; the end comes as
// OperationEnded, always from the event loop. What happens meanwhile goes out as values.
class FtpRemoteSession : public QObject, public FtpListingSource, public FtpTransferHost {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual FtpProtocol Protocol() const = 0;
    virtual const FtpConnectionParams& Params() const = 0;
    // A transfer may go on where an earlier one stopped (the "Resume" answer).
    virtual bool CanResume() const = 0;
    // An operation runs or waits.
    virtual bool IsBusy() const = 0;

    // Connects with these parameters and logs on, up to the start folder.
    virtual FtpOperationId LogOn(const FtpConnectionParams& params) = 0;
    virtual void SetPassiveMode(bool passive) = 0;
    virtual void SetWaitTime(int seconds) = 0;
    virtual void Disconnect() = 0;
    virtual void ResetConnection() = 0;
    // The window unloads: every later command ends at once.
    virtual void EnterClosing() = 0;
    // The window came up: whatever state a command left, none is pending.
    virtual void ClearPending() {}
    // Ends what runs with "Cancelled"; the returned operation ends once the server agreed.
    virtual FtpOperationId AbortCommand() = 0;
    virtual FtpOperationId SendKeepAlive() = 0;
    virtual FtpOperationId MakeFolder(const QString& name) = 0;
    // NewNameNeeded asks for the new name once the server may rename it (AnswerNewName).
    virtual FtpOperationId RenameItem(const QString& name) = 0;
    virtual void AnswerNewName(const QString& answer) = 0;
    // The answer to FullTransferNeeded: true sends the whole file again, false leaves it.
    virtual void AnswerFullTransfer(bool fromStart) { Q_UNUSED(fromStart) }
    // Deletes these entries of the current folder's listing, folders with all they hold.
    virtual FtpOperationId DeleteItems(const QList<int>& selected) = 0;
    // The command the log-on last sent (for the question whether to try again); may be empty.
    virtual QString LastCommand() const = 0;
    // A data connection nothing uses any more is closed.
    virtual void CloseIdleData() {}

    // For the window's wait: whether the server is waited for, for how long nothing came, what
    // for, whether the user is being asked; the connection lost, the wait renewed or given up.
    virtual bool IsPending() const = 0;
    virtual bool AwaitsAnswer() const = 0;
    virtual FtpOperationId Running() const = 0;
    virtual double IdleSeconds() const = 0;
    virtual QString WaitingFor() const = 0;
    virtual bool IsControlAlive() const = 0;
    virtual void ConnectionLost() = 0;
    virtual void KeepWaiting() = 0;
    virtual void GiveUp() = 0;

signals:
    void OperationStarted(FtpOperationId id);
    // Always from the event loop, after the call that ended it returned.
    void OperationEnded(FtpOperationId id, const common::Status& status);
    void NewNameNeeded(FtpOperationId id, const QString& oldName);
    // A resumed transfer's server would not go on where the file stopped (AnswerFullTransfer).
    void FullTransferNeeded(FtpOperationId id, FtpDirection direction, const QString& name);
    void StatusChanged(const FtpStatus& status);
    void Logged(const FtpLogEntry& entry);
    void ProgressChanged(const FtpProgress& progress);
    void FileStarted(const FtpFileTransfer& file);
    void BatchStarted(FtpDirection direction, int count);
};
