#pragma once

#include "ftp/engine/FtpReply.h"
#include "ftp/engine/FtpReplyReader.h"
#include "ftp/engine/FtpTypes.h"
#include "platform/net/WinsockControl.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

// The control connection: it sends command lines, frames what the server answers into reply
// lines and reports each final reply as {code, text}; the session decides what it means. It
// keeps the state of the command in flight that the session moves, and when data last moved.
//
// Every command gets one final reply, in the order sent. The channel counts the replies still
// owed; when the operation that sent commands is stopped before their replies came, those
// replies are dropped as they arrive, so they never answer the next operation's commands. A
// server may answer a new command before the late reply of a transfer it was stopped in (a
// "426" after the answer to the next TYPE): new commands wait until the stopped ones' replies
// came, for a while at most, so that each reply meets its own command.
class FtpControlChannel : public QObject {
    Q_OBJECT
public:
    explicit FtpControlChannel(QObject* parent = nullptr);

    platform::WinsockControl& Winsock1() { return m_winsock1; }

    CommandState State() const { return m_state; }
    const QString& LastCommand() const { return m_lastCommand; }

    void BeginCommand();
    void EndCommand(CommandState state);
    // Connects to the server, with TLS from the start when implicit; false when the connection
    // cannot even be started.
    bool Open(const QString& host, quint16 port, bool implicitTls = false);
    // Secures the connection after the server agreed to AUTH TLS; Secured tells when it is done.
    bool StartTls();
    bool IsSecured() const { return m_winsock1.IsEncrypted(); }
    // The user is asked about the server's certificate; nothing is sent until the answer.
    bool AwaitsCertificateAnswer() const
    {
        return m_winsock1.Tls() == platform::WinsockControl::TlsState::AwaitingDecision;
    }
    // How a data connection to this server is secured: the control connection's session resumed,
    // its certificate taken as it is.
    platform::TlsSettings DataTls() const;
    // The socket error that ended the connection (0 when none did), and its description.
    int SocketError() const { return m_socketError; }
    const QString& SocketErrorText() const { return m_socketErrorText; }
    void SendRaw(const QString& line);
    void HandleReply(const QString& line);
    bool IsConnected() const { return m_winsock1.State() == platform::WinsockControl::sckConnected; }
    // Connected, or on the way there.
    bool IsAlive() const;
    // The replies owed so far belong to commands nobody waits for any more.
    void DiscardOwedReplies();

    // Sends QUIT when connected and closes the control connection.
    void QuitControl();
    // Forgets the connection and its last command.
    void Reset();
    // The window unloads: every later command ends at once.
    void EnterClosing();

    // Seconds on a steady clock; set when a command is sent and when data moves.
    double Now() const { return m_clock.elapsed() / 1000.0; }
    void Touch() { m_lastActivity = Now(); }
    double LastActivity() const { return m_lastActivity; }

signals:
    // A line of a multi-line reply before its last (FEAT's features come so).
    void Continued(const QString& line);
    // A final reply line ("226 Done"); the lines before it are only logged.
    void Replied(const FtpReply& reply);
    // The server hung up, or the connection broke.
    void Broken();
    void Logged(const FtpLogEntry& entry);
    // The connection is encrypted (after AUTH TLS, or from the start).
    void Secured();
    // The server's certificate needs the user's answer (Winsock1().AnswerCertificate).
    void CertificateQuestion();

private:
    void dataArrival();
    void socketError(int number, const QString& description);
    void controlClosed();
    void write(const QString& line);
    void sendHeld();
    void forgetHeld();
    void log(FtpLogKind kind, const QString& text, int code = 0, qint64 number = 0);

    platform::WinsockControl m_winsock1;
    FtpReplyReader m_reader;
    CommandState m_state = CommandState::Succeeded;
    QString m_lastCommand;
    QElapsedTimer m_clock;
    double m_lastActivity = 0;
    int m_owed = 0;
    int m_discard = 0;
    // Commands sent while replies to stopped ones were still owed, and how long they may wait.
    QStringList m_held;
    QTimer m_holdBound;
    int m_socketError = 0;
    QString m_socketErrorText;
};
