/*
 * Wraps each accepted descriptor in a QSslSocket owned by the server. When an identity is set, the
 * socket is given that identity's certificate chain and key, so startServerEncryption can complete
 * a handshake.
 */
#include "tests/support/TlsTestServer.h"

#include <QSslConfiguration>

namespace duopane::test {

void TlsTestServer::incomingConnection(qintptr descriptor)
{
    auto* socket = new QSslSocket(this);
    // A descriptor that cannot be adopted is dropped, and nothing is queued.
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    if (!m_identity.isNull()) {
        QSslConfiguration configuration = socket->sslConfiguration();
        // The leaf comes first, then the intermediates. VerifyNone stops the server from asking
        // for a client certificate.
        configuration.setLocalCertificateChain(QList<QSslCertificate>{m_identity.Certificate} + m_identity.Chain);
        configuration.setPrivateKey(m_identity.Key);
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        socket->setSslConfiguration(configuration);
    }
    addPendingConnection(socket);
}

} // namespace duopane::test
