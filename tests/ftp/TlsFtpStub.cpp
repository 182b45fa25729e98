/*
 * Serves one FTP client on a loopback port. accept() takes the first connection and aborts any
 * later one while the first is held. readCommands() splits the stream into CRLF lines, records
 * them, and has answer() reply by verb. Once AUTH gets a 234 reply, or a client connects with
 * implicit TLS, startTls() sets m_tlsAsked. From then on the handshake field decides whether the
 * socket encrypts, is aborted, or is sent a line of text. Tests set handshake and replies before
 * the client connects, then read received and encrypted().
 */
#include "tests/ftp/TlsFtpStub.h"

namespace duopane::test {

TlsFtpStub::TlsFtpStub(const TlsIdentity& identity, bool implicitTls) : m_implicit(implicitTls)
{
    m_server.setIdentity(identity);
    // Port 0 lets the system pick a free port, which port() reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&m_server, &QTcpServer::newConnection, this, &TlsFtpStub::accept);
}

void TlsFtpStub::accept()
{
    QSslSocket* socket = m_server.nextSslConnection();
    // A second connection is aborted at once while m_client still points at a socket.
    if (!socket || m_client) {
        if (socket)
            socket->abort();
        return;
    }
    m_client = socket;
    QObject::connect(socket, &QIODevice::readyRead, this, &TlsFtpStub::readCommands);
    // Explicit mode greets in plain text. Implicit mode greets only once encrypted() fires, so
    // with Drop or Garbage the client never gets a greeting.
    if (!m_implicit) {
        socket->write("220 Stub ready\r\n");
        return;
    }
    QObject::connect(socket, &QSslSocket::encrypted, this, [socket] { socket->write("220 Stub over TLS\r\n"); });
    startTls();
}

// After "234" the client's next bytes are its handshake: taken, cut off, or answered with text.
void TlsFtpStub::startTls()
{
    m_tlsAsked = true;
    if (handshake == Handshake::Complete)
        m_client->startServerEncryption();
}

void TlsFtpStub::readCommands()
{
    if (!m_client)
        return;
    // After TLS is asked without Complete, every byte is taken as the client's handshake. It is
    // discarded unparsed, and nothing more is recorded in received.
    if (m_tlsAsked && handshake != Handshake::Complete) {
        m_client->readAll();
        if (handshake == Handshake::Drop)
            m_client->abort();
        else
            m_client->write("This is no TLS at all, only text.\r\n");
        return;
    }
    m_buffer += m_client->readAll();
    // Each complete CRLF line is removed after it is handled, and a partial line waits for the
    // next readyRead. For example, "USER a\r\nPA" records "USER a" and keeps "PA".
    for (qsizetype eol; (eol = m_buffer.indexOf("\r\n")) >= 0; m_buffer.remove(0, eol + 2)) {
        const QString line = QString::fromUtf8(m_buffer.left(eol));
        received << line;
        answer(line.section(QLatin1Char(' '), 0, 0).toUpper());
    }
}

void TlsFtpStub::answer(const QString& verb)
{
    static const QHash<QString, QByteArray> usual = {
        {QStringLiteral("AUTH"), "234 Go ahead"}, {QStringLiteral("USER"), "331 Password"},
        {QStringLiteral("PASS"), "230 Logged on"}, {QStringLiteral("PWD"), "257 \"/\""},
        {QStringLiteral("SYST"), "215 UNIX Type: L8"}, {QStringLiteral("QUIT"), "221 Bye"}};
    // Lookup order is the test's replies, then usual, then "200 OK". A non-234 reply set for AUTH
    // means no TLS starts.
    const QByteArray reply = replies.value(verb, usual.value(verb, "200 OK"));
    m_client->write(reply + "\r\n");
    if (verb == QLatin1String("AUTH") && reply.startsWith("234")) {
        // The 234 is flushed first, so it leaves in plain text ahead of the handshake.
        m_client->flush();
        startTls();
    }
}

} // namespace duopane::test
