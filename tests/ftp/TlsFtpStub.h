#pragma once

#include "tests/support/TlsTestServer.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

namespace duopane::test {

// A small FTP server that speaks TLS on its control connection, for what vsftpd never does: a
// handshake cut off or answered with garbage, PBSZ refused. It records every command line it
// reads.
class TlsFtpStub : public QObject {
public:
    // What follows the "234" to AUTH TLS (or the connection, with implicit TLS).
    enum class Handshake { Complete, Drop, Garbage };

    TlsFtpStub(const TlsIdentity& identity, bool implicitTls = false);

    quint16 port() const { return m_server.serverPort(); }
    Handshake handshake = Handshake::Complete;
    // Replies by verb; a verb not named gets "200 OK" (USER 331, PASS 230, PWD 257 "/", AUTH 234).
    QHash<QString, QByteArray> replies;
    // Every command line read, in order.
    QStringList received;
    bool encrypted() const { return m_client && m_client->isEncrypted(); }

private:
    void accept();
    void readCommands();
    void startTls();
    void answer(const QString& verb);

    TlsTestServer m_server;
    QPointer<QSslSocket> m_client;
    bool m_implicit = false;
    bool m_tlsAsked = false;
    QByteArray m_buffer;
};

} // namespace duopane::test
