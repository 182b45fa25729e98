/*
 * Runs a local POP3 server for tests whose replies come from a script function: each received
 * command line is recorded and the script's pieces are queued per connection, then written one at
 * a time with a short pause between them. A new connection gets the greeting at once, or, with
 * implicit TLS, only after its handshake completes. Without implicit TLS, an STLS command gets a
 * plain-text acceptance, and then the same connection is secured. A connection's queue is dropped
 * and its socket freed when the client disconnects.
 */
#include "tests/mail/ScriptedPop3Server.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

ScriptedPop3Server::ScriptedPop3Server(Script script, QByteArray greeting)
    : m_script(std::move(script)), m_greeting(std::move(greeting))
{
    // Port 0 lets the system pick a free port, which tests read back through port().
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedPop3Server::accept);
}

// For example, a 10-byte reply with size 4 gives pieces of 4, 4 and 2 bytes, and an empty reply
// gives no pieces.
QByteArrayList ScriptedPop3Server::pieces(const QByteArray& reply, int size)
{
    QByteArrayList out;
    for (qsizetype at = 0; at < reply.size(); at += size)
        out << reply.mid(at, size);
    return out;
}

void ScriptedPop3Server::setTls(const duopane::test::TlsIdentity& identity, bool implicit)
{
    m_server.setIdentity(identity);
    m_tls = true;
    m_implicit = implicit;
}

// The loop drains every pending connection, because one newConnection signal can stand for
// several.
void ScriptedPop3Server::accept()
{
    while (QSslSocket* socket = m_server.nextSslConnection()) {
        ++m_connections;
        // Turns off write coalescing so that each small piece leaves as its own segment.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_queues.remove(socket);
            socket->deleteLater();
        });
        // m_tls and m_implicit are read when a connection arrives, so setTls only affects
        // connections accepted after it.
        if (m_tls && m_implicit)
            startTls(socket);
        else
            socket->write(m_greeting);
    }
}

// The greeting of a connection secured from the start waits for the handshake.
void ScriptedPop3Server::startTls(QSslSocket* socket)
{
    // For STLS the greeting has already gone out in plain text, so it must not be sent again once
    // the connection is encrypted.
    const bool greet = m_implicit;
    connect(socket, &QSslSocket::encrypted, this, [this, socket, greet] {
        ++m_encrypted;
        if (greet)
            socket->write(m_greeting);
    });
    socket->startServerEncryption();
}

void ScriptedPop3Server::onReadable(QTcpSocket* socket)
{
    while (socket->canReadLine()) {
        const QByteArray command = socket->readLine().trimmed();
        m_received << QString::fromUtf8(command);
        // Every socket comes from nextSslConnection, so this cast holds.
        auto* secure = static_cast<QSslSocket*>(socket);
        // The acceptance is flushed before the handshake starts so that the client reads it
        // unencrypted.
        if (m_tls && !m_implicit && command.compare("STLS", Qt::CaseInsensitive) == 0 && !secure->isEncrypted()) {
            socket->write("+OK Begin TLS negotiation\r\n");
            socket->flush();
            startTls(secure);
            return;
        }
        // Only an empty queue needs a start here; a queue that is not empty already has a timer
        // chain running, which reaches the new pieces after the older ones. A script that returns
        // no pieces leaves the queue empty, so nothing is sent.
        const bool idle = m_queues.value(socket).isEmpty();
        m_queues[socket] += m_script(command);
        if (idle)
            sendNextPiece(socket);
    }
}

// Each piece goes out on its own, a few milliseconds after the one before, so the client
// receives them as separate chunks; replies to commands sent ahead follow in order.
void ScriptedPop3Server::sendNextPiece(QTcpSocket* socket)
{
    const auto queue = m_queues.find(socket);
    if (queue == m_queues.end() || queue->isEmpty())
        return;
    const QByteArray piece = queue->takeFirst();
    const bool more = !queue->isEmpty();
    socket->write(piece);
    socket->flush();
    if (!more)
        return;
    // The QPointer stops the timer from touching a socket deleted after a disconnect within those
    // 3 ms.
    QPointer<QTcpSocket> alive(socket);
    QTimer::singleShot(3, this, [this, alive] {
        if (alive)
            sendNextPiece(alive);
    });
}
