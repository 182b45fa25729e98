#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

namespace duopane::test {

// A small FTP server whose replies the test writes: the answers real servers rarely give.
// Unscripted verbs get plain good answers; PASV opens a data port, PORT names the client's;
// LIST sends `listing`. The handlers of LIST get the folder without the ls options before it.
class ScriptedFtpServer : public QObject {
public:
    using Handler = std::function<void(const QString& argument)>;

    // One thing the server does during a transfer. Steps run in order; a step on the data
    // connection waits until there is one (made by the client after PASV, by us after PORT).
    struct Step {
        enum class Kind { Reply, Connect, Send, Close, CloseWhenClientDoes, Pause };
        Kind kind;
        QByteArray bytes;
        int ms = 0;

        static Step reply(const QByteArray& text) { return {Kind::Reply, text}; }
        static Step connectData() { return {Kind::Connect, {}}; }
        static Step send(const QByteArray& bytes) { return {Kind::Send, bytes}; }
        static Step close() { return {Kind::Close, {}}; }
        // Ends our side of the data connection and waits until the client has closed its side.
        static Step closeWhenClientDoes() { return {Kind::CloseWhenClientDoes, {}}; }
        static Step pause(int ms) { return {Kind::Pause, {}, ms}; }
    };

    ScriptedFtpServer();

    quint16 port() const { return m_control.serverPort(); }
    // Sent when a client connects; `piece` > 0 sends it in pieces of that many bytes.
    void setGreeting(const QByteArray& greeting, int piece = 0);
    void on(const QString& verb, Handler handler) { m_handlers.insert(verb, std::move(handler)); }
    // Every RETR gets these bytes, announced with their size.
    void serveEveryFileAs(const QByteArray& bytes);
    void reply(const QByteArray& text);
    void play(const QList<Step>& steps);
    // Sends bytes on the data connection once there is one; closes it afterwards.
    void sendData(const QByteArray& bytes, bool closeAfter = true);
    void closeData();
    // Closes the control connection.
    void hangUp();

    QByteArray listing;
    QStringList received;
    // The LIST handler gets the options too, for servers that take them for a name.
    bool keepListOptions = false;

private:
    void accept();
    void readCommands();
    void answer(const QString& verb, const QString& argument);
    void takePort(const QString& argument);
    void useDataSocket(QTcpSocket* socket);
    bool dataReady();
    void advance();
    bool runStep(const Step& step);
    void writeSlowly(const QByteArray& text, int piece);

    QTcpServer m_control;
    QTcpServer m_dataListener;
    QPointer<QTcpSocket> m_client;
    QPointer<QTcpSocket> m_data;
    QByteArray m_greeting;
    int m_greetingPiece = 0;
    QHostAddress m_portHost;
    quint16 m_portNumber = 0;
    QList<Step> m_steps;
    bool m_paused = false;
    bool m_waitingForClientClose = false;
    QHash<QString, Handler> m_handlers;
};

} // namespace duopane::test
