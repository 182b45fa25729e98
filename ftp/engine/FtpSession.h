#pragma once

#include "ftp/engine/FtpConnectionParams.h"
#include "ftp/engine/FtpControlChannel.h"
#include "ftp/engine/FtpDataChannel.h"
#include "ftp/engine/FtpFeatures.h"
#include "ftp/engine/FtpListingCache.h"
#include "ftp/engine/FtpRemoteSession.h"
#include "ftp/engine/FtpOperation.h"
#include "ftp/engine/FtpOperationHost.h"
#include "ftp/engine/FtpTransferHost.h"
#include "ftp/engine/FtpTypes.h"

#include "common/Result.h"
#include "platform/net/PeerCertificate.h"

#include <QList>
#include <QObject>
#include <QString>

#include <deque>
#include <memory>
#include <vector>

// One FTP connection. The window gives commands; each starts an operation and returns its
// number at once. The operation runs as replies and data arrive, on top of a stack with the
// sub-operations it pushes (logon, cwd, list, a transfer batch and its files, rename, delete
// tree, a plain command), and its end is reported as OperationEnded with a Status. Operations
// given while one runs wait their turn. What happens meanwhile goes out as values: status,
// log entries, progress, and the question an operation needs answered. Nothing here waits.
class FtpSession : public FtpRemoteSession, private FtpOperationHost {
    Q_OBJECT
public:
    explicit FtpSession(QObject* parent = nullptr);
    ~FtpSession() override;

    FtpControlChannel& Command() override { return m_command; }
    FtpDataChannel& Data() override { return m_data; }
    FtpListingCache& Cache() override { return m_cache; }
    const FtpConnectionParams& Params() const override { return m_params; }

    bool IsConnected() const override { return m_command.IsConnected(); }
    const QString& CurrentFolder() const override { return m_currentFolder; }
    const QString& StartFolder() const override { return m_startFolder; }
    // Logged on: the start folder is known (never empty then).
    bool TreeReady() const override { return !m_startFolder.isEmpty(); }
    // An operation runs or waits, or the data connection is open.
    bool IsBusy() const override;
    FtpProtocol Protocol() const override { return FtpProtocol::Ftp; }
    // What the server announced at the log-on (FEAT); nothing before.
    const FtpFeatures& Features() const override { return m_features; }
    // REST STREAM was announced.
    bool CanResume() const override { return m_features.RestStream(); }

    // Connects with these parameters and logs on, up to the PWD of the start folder.
    FtpOperationId LogOn(const FtpConnectionParams& params) override;
    // Changes of the connection's parameters while it lasts.
    void SetPassiveMode(bool passive) override { m_params.PassiveMode = passive; }
    void SetWaitTime(int seconds) override { m_params.WaitTime = seconds; }
    void Disconnect() override;
    void ResetConnection() override;
    // The window unloads: every later command ends at once.
    void EnterClosing() override;
    void ClearPending() override;
    // Ends what runs with "Cancelled" and sends ABOR, which ends when the server confirms.
    FtpOperationId AbortCommand() override;
    // One command that moves no data (NOOP, MKD name, TYPE I …).
    FtpOperationId RunCommand(const QString& line);
    FtpOperationId SendKeepAlive() override;
    FtpOperationId MakeFolder(const QString& name) override;
    // RNFR; once the server agrees NewNameNeeded asks for the new name (AnswerNewName).
    FtpOperationId RenameItem(const QString& name) override;
    void AnswerNewName(const QString& answer) override;
    // The user's answer to CertificateNeeded: accepting remembers it and the log-on goes on;
    // declining ends the connection.
    void AnswerCertificate(bool accept);
    void AnswerFullTransfer(bool fromStart) override;
    // Deletes these entries of the current folder's listing, folders with all they hold.
    FtpOperationId DeleteItems(const QList<int>& selected) override;
    QString LastCommand() const override { return m_command.LastCommand(); }
    // The data connection is closed when nothing runs that uses it.
    void CloseIdleData() override;

    // FtpListingSource
    const cFTPList* Listing(const QString& key) const override { return m_cache.Find(key); }
    void DropListing(const QString& key) override { m_cache.Drop(key); }
    FtpOperationId ListFolder(const QString& key) override;
    FtpOperationId ChangeFolder(const QString& folder) override;

    // FtpTransferHost
    FtpOperationId DownloadBatch(const QString& localFolder, const QStringList& batch, bool resume = false) override;
    FtpOperationId UploadBatch(const QString& localFolder, const QStringList& batch, bool resume = false) override;
    FtpOperationId DownloadTransferList(const QString& targetFolder, const QStringList& lines, bool resume = false) override;
    FtpOperationId UploadLocalPaths(const QStringList& paths, bool resume = false) override;
    // Ends the operation in flight at once, "Cancelled", whatever the server does.
    void Cancel() override;

    // For the window's wait: whether a command is in flight, for how long nothing came, the verb
    // it waits for ("CONNECT" before the first command), whether the user is being asked; the
    // connection lost, the wait renewed or given up on.
    bool IsPending() const override { return m_command.State() == CommandState::Pending; }
    bool AwaitsAnswer() const override { return m_asking != nullptr || m_command.AwaitsCertificateAnswer(); }
    FtpOperationId Running() const override;
    double IdleSeconds() const override { return m_command.Now() - m_command.LastActivity(); }
    QString WaitingFor() const override;
    bool IsControlAlive() const override { return m_command.IsAlive(); }
    void ConnectionLost() override;
    void KeepWaiting() override { m_command.Touch(); }
    void GiveUp() override;

signals:
    // The server's certificate could not be verified: the window asks the user (AnswerCertificate).
    // Nothing is sent on the connection until the answer.
    void CertificateNeeded(const platform::PeerCertificate& certificate);

private:
    struct Entry {
        std::unique_ptr<FtpOperation> operation;
        FtpOperationId id = 0;   // 0 for a sub-operation
        bool needsConnection = true;
    };

    // FtpOperationHost, for the operations only.
    bool IsRunning(const FtpOperation& operation) const override;
    void Send(const FtpOperation& operation, const QString& line) override;
    void Finish(const FtpOperation& operation, CommandState outcome) override;
    void Push(const FtpOperation& parent, std::unique_ptr<FtpOperation> sub) override;
    void SetError(const common::Error& error) override { m_error = error; }
    const common::Error& LastError() const override { return m_error; }
    void SetCurrentFolder(const QString& folder) override { m_currentFolder = folder; }
    void LoggedOn(const QString& startFolder) override;
    void SetFeatures(const FtpFeatures& features) override { m_features = features; }
    void RefuseCommand(const QString& command) override { m_features.SetRefused(command); }
    void ReportStatus(const FtpStatus& status) override { emit StatusChanged(status); }
    void ReportLog(const FtpLogEntry& entry) override { emit Logged(entry); }
    void ReportFile(const FtpFileTransfer& file) override { emit FileStarted(file); }
    void ReportBatch(FtpDirection direction, int count) override { emit BatchStarted(direction, count); }
    void AskNewName(const FtpOperation& operation, const QString& oldName) override;
    void AskFullTransfer(const FtpOperation& operation, FtpDirection direction, const QString& name) override;
    // The operation that asked, once; null when none asks any more.
    FtpOperation* takeAsking();

    FtpOperationHost& host() { return *this; }
    FtpOperationId start(std::unique_ptr<FtpOperation> operation, bool needsConnection = true);
    // An operation that ends before it starts: its end still comes from the event loop.
    FtpOperationId endAtOnce(const common::Error& error);
    void startNext();
    FtpOperation* top() const;
    // Takes the operation and those above it off the stack; they are deleted from the event loop.
    void retire(std::size_t from);
    // The running operation and everything it pushed end from outside with that outcome.
    void stopAll(CommandState outcome, const common::Error& why);
    void ended(FtpOperationId id, CommandState outcome);
    void reply(const FtpReply& reply);
    void controlBroken();
    void dataFailed();
    void clearEnded();

    FtpConnectionParams m_params;
    FtpControlChannel m_command;
    FtpDataChannel m_data;
    FtpListingCache m_cache;
    FtpFeatures m_features;
    std::vector<Entry> m_operations;
    std::deque<Entry> m_queued;
    std::vector<std::unique_ptr<FtpOperation>> m_ended;
    const FtpOperation* m_asking = nullptr;
    common::Error m_error;
    FtpOperationId m_lastId = 0;
    bool m_starting = false;
    QString m_currentFolder;
    QString m_startFolder;
};
