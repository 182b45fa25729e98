#pragma once

#include "ftp/engine/FtpEngineHost.h"
#include "ftp/engine/FtpReply.h"
#include "ftp/engine/FtpReplyReader.h"
#include "ftp/engine/FtpTransferOperation.h"
#include "platform/net/WinsockControl.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <functional>

class FtpDataEngine;

// The commands whose replies mean something of their own; every other one is Other.
enum class FtpVerb { Other, Pwd, Pasv, Rnfr, Abor };

// The control connection: one command in flight, its state moved by the reply table, and the
// wait loop that lets events run until the reply came.
class FtpCommandEngine : public QObject {
    Q_OBJECT
public:
    explicit FtpCommandEngine(FtpEngineHost& host, QObject* parent = nullptr);

    platform::WinsockControl& Winsock1() { return m_winsock1; }
    void SetDataEngine(FtpDataEngine* data) { m_data = data; }

    CommandState State() const { return m_state; }
    TransferKind Kind() const { return m_kind; }
    const QString& LastCommand() const { return m_lastCommand; }
    const QString& LastReply() const { return m_lastReply; }
    int LastReplyCode() const { return m_lastReplyCode; }

    void BeginCommand(TransferKind kind);
    void EndCommand(CommandState state);
    void SendRaw(const QString& line);
    bool SendCommand(TransferKind kind, const QString& line);
    // LIST, RETR or STOR: waits until the data connection has closed and the final reply came.
    bool SendTransfer(TransferKind kind, const QString& line);
    // The data connection closed: a transfer in flight may now be finished.
    void DataClosed();
    // The data connection to the server's passive port is made: PASV has done its part.
    void DataConnected();
    // Stops the transfer in flight with that outcome, once its final reply came; any other
    // command ends with it at once.
    void StopTransfer(CommandState outcome);
    bool WaitForReply(const QString& line);
    void HandleReply(const QString& line);
    void LogLine(FtpLogColour colour, const QString& text);
    bool IsConnected() const { return m_winsock1.State() == platform::WinsockControl::sckConnected; }

    // The logon sequence up to PWD; false when a step failed.
    bool LogOn();
    // Sends QUIT when connected and closes the control connection.
    void QuitControl();
    // Forgets the connection's folders and commands; the window clears its own views.
    void Reset();
    // The window unloads: every later command ends at once.
    void EnterClosing();

    // Folders: the server's current one, and the one PWD reported right after logon. Listings
    // are fetched once logged on (the tree is ready).
    const QString& CurrentFolder() const { return m_currentFolder; }
    const QString& StartFolder() const { return m_startFolder; }
    bool TreeReady() const { return m_treeReady; }
    void SetCurrentFolder(const QString& folder) { m_currentFolder = folder; }

    // Seconds on a steady clock; set when a command begins and when data moves.
    double Now() const { return m_clock.elapsed() / 1000.0; }
    void Touch() { m_lastActivity = Now(); }
    double LastActivity() const { return m_lastActivity; }

    // The rename question's answer, asked through the prompt service.
    std::function<QString(const QString& oldName)> AskNewName;

private:
    bool send(TransferKind kind, const QString& line, bool transfer);
    void dataArrival();
    void socketError(int number, const QString& description);
    void controlClosed();
    bool controlAlive() const;
    void handleFinalReply(const FtpReply& reply);
    void endTransfer();
    void readPwd(const QString& line);
    void renameQuestion();
    bool waitStep(const QString& verb, int& shown, bool& result);
    bool askToWait();

    FtpEngineHost& m_host;
    platform::WinsockControl m_winsock1;
    FtpDataEngine* m_data = nullptr;
    FtpReplyReader m_reader;
    CommandState m_state = CommandState::Succeeded;
    TransferKind m_kind = TransferKind::None;
    QString m_lastCommand;
    FtpVerb m_verb = FtpVerb::Other;
    QString m_lastReply;
    int m_lastReplyCode = 0;
    FtpTransferOperation m_transfer;
    QString m_oldName;
    QString m_currentFolder;
    QString m_startFolder;
    bool m_treeReady = false;
    QElapsedTimer m_clock;
    double m_lastActivity = 0;
};
