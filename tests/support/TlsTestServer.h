#pragma once

#include "tests/support/TestCertificates.h"

#include <QSslSocket>
#include <QTcpServer>

namespace duopane::test {

// A listening socket whose connections can turn to TLS as a server: each is a QSslSocket that
// carries the identity set here and is still plain; startServerEncryption secures it.
class TlsTestServer : public QTcpServer {
    Q_OBJECT
public:
    using QTcpServer::QTcpServer;

    void setIdentity(const TlsIdentity& identity) { m_identity = identity; }
    const TlsIdentity& identity() const { return m_identity; }
    QSslSocket* nextSslConnection() { return static_cast<QSslSocket*>(nextPendingConnection()); }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    TlsIdentity m_identity;
};

} // namespace duopane::test
