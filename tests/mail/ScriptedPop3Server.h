#pragma once

#include "tests/support/TlsTestServer.h"

#include <QByteArrayList>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <functional>

class QTcpSocket;

// A POP3 server of the test's own, for replies real servers do not send: each command gets
// the reply its script gives, handed out in pieces with a pause between them. With a TLS identity
// it speaks TLS from the start, or answers STLS and secures the connection.
class ScriptedPop3Server : public QObject {
    Q_OBJECT
public:
    // The pieces of the reply to one command line (without CR LF); no pieces means silence.
    using Script = std::function<QByteArrayList(const QByteArray& command)>;

    explicit ScriptedPop3Server(Script script, QByteArray greeting = "+OK scripted POP3 ready\r\n");

    quint16 port() const { return m_server.serverPort(); }
    // implicit: TLS from the start; otherwise STLS secures a connection (the script is to offer
    // it in its CAPA answer).
    void setTls(const duopane::test::TlsIdentity& identity, bool implicit);
    // Connections made secure so far.
    int encryptedConnections() const { return m_encrypted; }
    // Every command received, in order, over all connections.
    const QStringList& received() const { return m_received; }
    int connections() const { return m_connections; }

    // A whole reply cut into pieces of the given size.
    static QByteArrayList pieces(const QByteArray& reply, int size);

private:
    void accept();
    void onReadable(QTcpSocket* socket);
    void startTls(QSslSocket* socket);
    void sendNextPiece(QTcpSocket* socket);

    Script m_script;
    QByteArray m_greeting;
    QHash<QTcpSocket*, QByteArrayList> m_queues; // pieces still to send, per connection; outlives m_server
    duopane::test::TlsTestServer m_server;
    QStringList m_received;
    int m_connections = 0;
    int m_encrypted = 0;
    bool m_tls = false;
    bool m_implicit = false;
};
