#pragma once

#include "ftp/engine/FtpControlChannel.h"
#include "ftp/engine/FtpDataChannel.h"
#include "ftp/engine/FtpEngineHost.h"
#include "ftp/engine/FtpListingCache.h"
#include "ftp/engine/FtpListingSource.h"
#include "ftp/engine/FtpOperation.h"
#include "ftp/engine/FtpOperationHost.h"
#include "ftp/engine/FtpTransferEngine.h"
#include "ftp/engine/FtpTransferHost.h"
#include "ftp/engine/FtpWaiter.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <vector>

// One FTP connection and its one coordinator. The control channel reports each final reply
// and the data channel what happens on it; the session hands both to the operation on top of
// its stack (logon, cwd, list, transfer, rename, delete tree, a plain command). The user
// commands run an operation and wait, through the waiter the window gives, until it ended.
// The FTP window owns one session.
class FtpSession : public QObject,
                   public FtpListingSource,
                   public FtpOperationHost,
                   public FtpTransferHost {
    Q_OBJECT
public:
    FtpSession(FtpEngineHost& host, FtpWaiter& waiter, QObject* parent = nullptr);
    ~FtpSession() override;

    FtpControlChannel& Command() override { return m_command; }
    FtpDataChannel& Data() override { return m_data; }
    FtpListingCache& Cache() override { return m_cache; }
    FtpTransferEngine& Transfers() { return m_transfers; }
    FtpEngineHost& Host() override { return m_host; }

    bool IsConnected() const { return m_command.IsConnected(); }
    // The connection's folders (keys ending with "/"), and whether listings are fetched yet.
    const QString& CurrentFolder() const override { return m_currentFolder; }
    const QString& StartFolder() const { return m_startFolder; }
    // Logged on: the start folder is known (never empty then).
    bool TreeReady() const override { return !m_startFolder.isEmpty(); }
    // A command is pending or the data connection is open.
    bool IsBusy() const;

    // Connects to the host of the settings record and logs on, up to the PWD of the start folder.
    bool LogOn();
    // The question asked when the logon failed after a command was sent.
    QString LogOnFailedText() const;
    void Disconnect();
    void ResetConnection();
    bool AbortCommand();
    // CWD to a folder key; the current folder once the server agreed.
    bool ChangeFolder(const QString& folder);
    // Asks for a name and makes that folder in the current one.
    bool MakeFolder();
    // Renames an entry of the current folder; the new name is asked when the server agrees.
    bool RenameItem(const QString& name);
    // Deletes the selected entries of the current folder, folders with everything in them.
    bool DeleteItems(const QList<int>& selected);
    bool SendKeepAlive();

    // One command that moves no data, and one LIST, RETR or STOR with its data connection.
    bool RunCommand(const QString& line) override;
    bool Transfer(TransferKind kind, const QString& command) override;
    bool FetchListing(const QString& key) override;
    // Stops the transfer in flight with that outcome once its final reply came; any other
    // operation ends with it at once.
    void StopTransfer(CommandState outcome) override;
    // The command ended as failed though no server refused it (a file that cannot be made).
    void FailCommand() override;
    CommandState CommandOutcome() const override { return m_command.State(); }
    void LogLine(FtpLogColour colour, const QString& text) override { m_command.LogLine(colour, text); }

    // For the waiter: whether the command in flight still runs, for how long nothing came, the
    // verb it waits for ("CONNECT" before the first command); the connection lost, the wait
    // renewed or given up on.
    bool IsPending() const { return m_command.State() == CommandState::Pending; }
    double IdleSeconds() const { return m_command.Now() - m_command.LastActivity(); }
    QString WaitingFor() const;
    bool IsControlAlive() const { return m_command.IsAlive(); }
    void ConnectionLost();
    void KeepWaiting() { m_command.Touch(); }
    void GiveUp();

private:
    // For the operations only, through their interface: a command line of theirs, their end, a
    // sub-operation, and what they learned about the connection (which the window only reads).
    bool IsRunning(const FtpOperation& operation) const override;
    void Send(const FtpOperation& operation, const QString& line) override;
    void Finish(const FtpOperation& operation, CommandState outcome) override;
    void Push(const FtpOperation& parent, std::unique_ptr<FtpOperation> sub) override;
    void SetCurrentFolder(const QString& folder) override { m_currentFolder = folder; }
    void LoggedOn(const QString& startFolder) override;
    QString AskNewName(const QString& oldName) override;
    // The current folder's cached listing holds an entry of that name.
    bool isListedHere(const QString& name) const;

    struct Entry {
        std::unique_ptr<FtpOperation> operation;
        bool sub = false;
    };

    bool run(std::unique_ptr<FtpOperation> operation, bool needsConnection = true);
    FtpOperation* top() const;
    // Takes the operation and those above it off the stack; they are deleted once no wait runs.
    void retire(std::size_t from);
    // Every operation ends; the command in flight with that outcome.
    void abortAll(CommandState outcome);
    // As abortAll, with the data connection closed before the command ends.
    void tearDown(CommandState outcome);
    void reply(const FtpReply& reply);
    void controlBroken();
    bool waitForEnd();

    FtpEngineHost& m_host;
    FtpWaiter& m_waiter;
    FtpControlChannel m_command;
    FtpDataChannel m_data;
    FtpListingCache m_cache;
    FtpTransferEngine m_transfers;
    std::vector<Entry> m_operations;
    std::vector<std::unique_ptr<FtpOperation>> m_ended;
    int m_waits = 0;
    QString m_currentFolder;
    QString m_startFolder;
};
