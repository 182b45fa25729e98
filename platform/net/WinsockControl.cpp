#include "platform/net/WinsockControl.h"

#include "platform/net/CertificateTrust.h"
#include "platform/net/WinsockError.h"

#include <QHash>
#include <QNetworkInterface>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>

namespace platform {

namespace {

QString addressText(const QHostAddress& address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : address.toString();
}

// What a socket that is not bound to one address reports: the machine's first outside address.
QString machineAddress()
{
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return address.toString();
    }
    return QStringLiteral("127.0.0.1");
}

// Offers live only while their OnConnectionRequest runs; any control may accept them, as a
// request ID is a socket handle every control of the process can take over.
QHash<qintptr, QSslSocket*>& offers()
{
    static QHash<qintptr, QSslSocket*> pending;
    return pending;
}

// Accepted connections are TLS-capable sockets too: an FTP data connection the server opens to
// us is secured after it is accepted.
class SslCapableServer : public QTcpServer {
public:
    using QTcpServer::QTcpServer;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QSslSocket(this);
        if (socket->setSocketDescriptor(descriptor))
            addPendingConnection(socket);
        else
            delete socket;
    }
};

bool isTlsError(int qtError)
{
    return qtError == QAbstractSocket::SslHandshakeFailedError || qtError == QAbstractSocket::SslInternalError
        || qtError == QAbstractSocket::SslInvalidUserDataError;
}

} // namespace

WinsockControl::WinsockControl(QObject* parent)
    : QObject(parent)
{
}

WinsockControl::~WinsockControl()
{
    Close();
}

quint16 WinsockControl::LocalPort() const
{
    if (m_socket && m_socket->state() != QAbstractSocket::UnconnectedState)
        return m_socket->localPort();
    if (m_server && m_server->isListening())
        return m_server->serverPort();
    return m_localPort;
}

QString WinsockControl::LocalIP() const
{
    if (m_socket && !m_socket->localAddress().isNull())
        return addressText(m_socket->localAddress());
    if (!m_bindAddress.isNull() && m_bindAddress != QHostAddress::Any)
        return addressText(m_bindAddress);
    return machineAddress();
}

QString WinsockControl::RemoteHostIP() const
{
    if (m_socket && !m_socket->peerAddress().isNull())
        return addressText(m_socket->peerAddress());
    QHostAddress literal;
    return literal.setAddress(m_remoteHost) ? addressText(literal) : QString();
}

quint16 WinsockControl::RemotePort() const
{
    if (m_socket && m_socket->peerPort() != 0)
        return m_socket->peerPort();
    return m_remotePort;
}

qint64 WinsockControl::BytesReceived() const
{
    return m_socket ? m_socket->bytesAvailable() : 0;
}

int WinsockControl::Bind(quint16 localPort, const QString& localIP)
{
    if (m_state != sckClosed)
        return WinsockError::InvalidOp;
    QHostAddress address(QHostAddress::Any);
    if (!localIP.isEmpty() && !address.setAddress(localIP))
        return WinsockError::InvalidArg;
    m_localPort = localPort;
    m_bindAddress = address;
    return WinsockError::Success;
}

int WinsockControl::Connect()
{
    return Connect(m_remoteHost, m_remotePort);
}

int WinsockControl::Connect(const QString& remoteHost, quint16 remotePort)
{
    return connectTo(remoteHost, remotePort, false, {});
}

int WinsockControl::ConnectTls(const QString& remoteHost, quint16 remotePort, const TlsSettings& tls)
{
    if (m_state == sckClosed && !QSslSocket::supportsSsl())
        return WinsockError::TlsUnavailable;
    return connectTo(remoteHost, remotePort, true, tls);
}

int WinsockControl::connectTo(const QString& remoteHost, quint16 remotePort, bool secure, const TlsSettings& tls)
{
    if (m_state != sckClosed)
        return WinsockError::InvalidOp;
    if (remoteHost.trimmed().isEmpty() || remotePort == 0)
        return WinsockError::InvalidArg;
    m_remoteHost = remoteHost.trimmed();
    m_remotePort = remotePort;
    auto* socket = new QSslSocket(this);
    attach(socket);
    m_state = sckResolvingHost;
    if ((m_localPort != 0 || !m_bindAddress.isNull())
        && !socket->bind(m_bindAddress.isNull() ? QHostAddress(QHostAddress::Any) : m_bindAddress, m_localPort)) {
        const int number = WinsockError::fromSocketError(socket->error());
        releaseSocket();
        m_state = sckClosed;
        return number;
    }
    if (!secure) {
        socket->connectToHost(m_remoteHost, m_remotePort);
        return WinsockError::Success;
    }
    prepareTls(tls);
    socket->connectToHostEncrypted(m_remoteHost, m_remotePort, verifiedName());
    return WinsockError::Success;
}

int WinsockControl::StartTls(const TlsSettings& tls)
{
    if (m_state != sckConnected || !m_socket || m_tlsState != TlsState::Plain)
        return WinsockError::InvalidOp;
    if (!QSslSocket::supportsSsl())
        return WinsockError::TlsUnavailable;
    prepareTls(tls);
    m_socket->setPeerVerifyName(verifiedName());
    m_socket->startClientEncryption();
    return WinsockError::Success;
}

// Sessions are kept so that other connections can resume them; the pause lets the user answer
// before anything goes on.
void WinsockControl::prepareTls(const TlsSettings& tls)
{
    m_tls = tls;
    m_tlsState = TlsState::Handshaking;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setSslOption(QSsl::SslOptionDisableSessionPersistence, false);
    if (!tls.ResumeSession.isEmpty())
        configuration.setSessionTicket(tls.ResumeSession);
    const QList<QSslCertificate> extra = CertificateTrust::Authorities();
    if (!extra.isEmpty())
        configuration.setCaCertificates(QSslConfiguration::systemCaCertificates() + extra);
    m_socket->setSslConfiguration(configuration);
    m_socket->setPeerVerifyMode(QSslSocket::VerifyPeer);
    m_socket->setPauseMode(QAbstractSocket::PauseOnSslErrors);
}

QString WinsockControl::verifiedName() const
{
    return m_tls.PeerName.isEmpty() ? m_remoteHost : m_tls.PeerName;
}

QByteArray WinsockControl::TlsSession() const
{
    return m_socket && m_tlsState == TlsState::Encrypted ? m_socket->sslConfiguration().sessionTicket() : QByteArray();
}

QString WinsockControl::TlsDescription() const
{
    if (!m_socket || m_tlsState != TlsState::Encrypted)
        return {};
    const QSslCipher cipher = m_socket->sessionCipher();
    return cipher.protocolString() + QStringLiteral(", ") + cipher.name();
}

QSslCertificate WinsockControl::ServerCertificate() const
{
    return m_socket ? m_socket->peerCertificate() : QSslCertificate();
}

int WinsockControl::Listen()
{
    if (m_state != sckClosed)
        return WinsockError::InvalidOp;
    auto* server = new SslCapableServer(this);
    const QHostAddress address = m_bindAddress.isNull() ? QHostAddress(QHostAddress::Any) : m_bindAddress;
    if (!server->listen(address, m_localPort)) {
        const int number = WinsockError::fromSocketError(server->serverError());
        delete server;
        return number;
    }
    connect(server, &QTcpServer::newConnection, this, &WinsockControl::takeOffers);
    m_server = server;
    m_state = sckListening;
    return WinsockError::Success;
}

void WinsockControl::takeOffers()
{
    while (m_server && m_server->hasPendingConnections()) {
        auto* offer = static_cast<QSslSocket*>(m_server->nextPendingConnection());
        offer->setParent(nullptr);
        const qintptr id = offer->socketDescriptor();
        offers().insert(id, offer);
        emit OnConnectionRequest(id);
        // An offer the handler did not accept is refused, as the control does.
        if (QSslSocket* left = offers().take(id)) {
            left->abort();
            left->deleteLater();
        }
    }
}

int WinsockControl::Accept(qintptr requestID)
{
    if (m_state != sckClosed)
        return WinsockError::InvalidOp;
    QSslSocket* offer = offers().take(requestID);
    if (!offer)
        return WinsockError::InvalidArg;
    offer->setParent(this);
    attach(offer);
    m_state = sckConnected;
    // Bytes or a close that came before the takeover would otherwise never be reported.
    QMetaObject::invokeMethod(this, [this, socket = QPointer<QSslSocket>(offer)] {
        if (!socket || socket != m_socket)
            return;
        if (socket->bytesAvailable() > 0)
            emit OnDataArrival(socket->bytesAvailable());
        if (socket == m_socket && socket->state() == QAbstractSocket::UnconnectedState)
            peerClosed();
    }, Qt::QueuedConnection);
    return WinsockError::Success;
}

void WinsockControl::attach(QSslSocket* socket)
{
    m_socket = socket;
    connect(socket, &QAbstractSocket::stateChanged, this,
            [this](QAbstractSocket::SocketState state) { socketStateChanged(state); });
    connect(socket, &QAbstractSocket::connected, this, [this] {
        // A connection secured from the start is there for its user once it is encrypted.
        if (m_tlsState != TlsState::Plain)
            return;
        m_state = sckConnected;
        emit OnConnect();
    });
    connect(socket, &QAbstractSocket::disconnected, this, &WinsockControl::peerClosed);
    connect(socket, &QIODevice::readyRead, this, &WinsockControl::offerData);
    connect(socket, &QIODevice::bytesWritten, this, &WinsockControl::bytesWritten);
    connect(socket, &QSslSocket::encryptedBytesWritten, this, &WinsockControl::checkSendComplete);
    connect(socket, &QAbstractSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError error) { socketError(error); });
    connect(socket, &QSslSocket::sslErrors, this, &WinsockControl::sslErrors);
    connect(socket, &QSslSocket::encrypted, this, &WinsockControl::encrypted);
}

void WinsockControl::socketError(int qtError)
{
    const bool handshaking = m_tlsState == TlsState::Handshaking || m_tlsState == TlsState::AwaitingDecision;
    if (handshaking && qtError == QAbstractSocket::RemoteHostClosedError) {
        failTls(WinsockError::TlsClosedInHandshake);
        return;
    }
    if (isTlsError(qtError)) {
        failTls(WinsockError::TlsHandshakeFailed, m_socket ? m_socket->errorString() : QString());
        return;
    }
    // A peer that closes is the Close event, not an error. A TLS peer says so before its TCP end
    // goes, and some (FTP servers' data connections) wait for our answer before it does.
    if (qtError == QAbstractSocket::RemoteHostClosedError) {
        if (m_tlsState == TlsState::Encrypted)
            peerClosed();
        return;
    }
    raiseError(WinsockError::fromSocketError(QAbstractSocket::SocketError(qtError)));
}

// A certificate the system does not trust is taken when it is the one the user accepted for this
// server, or the control connection's; otherwise the handshake waits for the user's answer.
void WinsockControl::sslErrors(const QList<QSslError>& errors)
{
    const QSslCertificate presented = m_socket->peerCertificate();
    const QByteArray digest = CertificateDigest(presented);
    if (!m_tls.SameAs.isNull()) {
        if (!digest.isEmpty() && digest == CertificateDigest(m_tls.SameAs))
            m_socket->ignoreSslErrors();
        else
            QMetaObject::invokeMethod(this, [this] { failTls(WinsockError::CertificateMismatch); }, Qt::QueuedConnection);
        return;
    }
    m_question = PeerCertificate::From(presented, errors, verifiedName(), m_remotePort);
    if (presented.isNull()) {
        QMetaObject::invokeMethod(this, [this] { failTls(WinsockError::CertificateRejected, m_question.ReasonText()); },
                                  Qt::QueuedConnection);
        return;
    }
    const QByteArray accepted = CertificateTrust::AcceptedDigest(m_remoteHost, m_remotePort);
    if (!accepted.isEmpty() && accepted == digest) {
        m_socket->ignoreSslErrors();
        return;
    }
    m_question.Changed = !accepted.isEmpty();
    m_tlsState = TlsState::AwaitingDecision;
    // Asked from the event loop, not from inside the socket's own signal.
    QMetaObject::invokeMethod(this, [this, socket = m_socket] {
        if (socket && socket == m_socket && m_tlsState == TlsState::AwaitingDecision)
            emit OnCertificateQuestion();
    }, Qt::QueuedConnection);
}

void WinsockControl::AnswerCertificate(bool accept)
{
    if (m_tlsState != TlsState::AwaitingDecision || !m_socket)
        return;
    if (!accept) {
        failTls(WinsockError::CertificateRejected, m_question.ReasonText());
        return;
    }
    CertificateTrust::Remember(m_remoteHost, m_remotePort, m_question.Digest());
    m_tlsState = TlsState::Handshaking;
    m_socket->ignoreSslErrors();
    m_socket->resume();
}

void WinsockControl::encrypted()
{
    m_tlsState = TlsState::Encrypted;
    if (m_state != sckConnected) {
        m_state = sckConnected;
        emit OnConnect();
    }
    emit OnEncrypted();
    // What the server sent right after the handshake may have come before this event.
    QMetaObject::invokeMethod(this, &WinsockControl::offerData, Qt::QueuedConnection);
}

// The connection ends at once: nothing of a failed handshake is worth sending.
void WinsockControl::failTls(int number, const QString& detail)
{
    if (m_state == sckError || !m_socket)
        return;
    QSslSocket* socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    m_tlsState = TlsState::Plain;
    raiseError(number, detail);
}

void WinsockControl::socketStateChanged(int qtState)
{
    if (m_state == sckError)
        return;
    if (qtState == QAbstractSocket::HostLookupState)
        m_state = sckResolvingHost;
    else if (qtState == QAbstractSocket::ConnectingState)
        m_state = sckConnecting;
}

// Qt raises readyRead only once while its handler runs: bytes that came in while the handler let
// events run (a question, a status text) would wait for the next arrival, which may never come
// because the peer is waiting for us. They are offered again as long as the handler takes some.
void WinsockControl::offerData()
{
    while (m_socket && m_socket->bytesAvailable() > 0) {
        const qint64 taken = m_taken;
        emit OnDataArrival(m_socket->bytesAvailable());
        if (m_taken == taken)
            return;
    }
}

void WinsockControl::peerClosed()
{
    if (m_tlsState == TlsState::Handshaking || m_tlsState == TlsState::AwaitingDecision) {
        failTls(WinsockError::TlsClosedInHandshake);
        return;
    }
    if (m_state != sckConnected)
        return;
    m_state = sckClosing;
    emit OnClose();
}

// On a TLS connection the bytes counted are those handed to the encryption; all of them have left
// only when the encrypted bytes have too.
void WinsockControl::bytesWritten(qint64 bytes)
{
    if (!m_socket)
        return;
    emit OnSendProgress(bytes, m_socket ? m_socket->bytesToWrite() + m_socket->encryptedBytesToWrite() : 0);
    checkSendComplete();
}

void WinsockControl::checkSendComplete()
{
    if (!m_completeOwed || !m_socket || m_socket->bytesToWrite() > 0 || m_socket->encryptedBytesToWrite() > 0)
        return;
    m_completeOwed = false;
    emit OnSendComplete();
}

void WinsockControl::raiseError(int number, const QString& detail)
{
    m_state = sckError;
    QString text = WinsockError::description(number);
    if (!detail.isEmpty())
        text += QStringLiteral(": ") + detail;
    emit OnError(number, text);
}

int WinsockControl::SendData(const QByteArray& data)
{
    if (m_state != sckConnected || !m_socket)
        return WinsockError::BadState;
    // Nothing leaves before the server's certificate is settled and the connection encrypted.
    if (m_tlsState == TlsState::Handshaking || m_tlsState == TlsState::AwaitingDecision)
        return WinsockError::BadState;
    if (data.isEmpty())
        return WinsockError::Success;
    if (m_socket->write(data) != data.size())
        return WinsockError::fromSocketError(m_socket->error());
    m_completeOwed = true;
    return WinsockError::Success;
}

QByteArray WinsockControl::GetData(qint64 maxLen)
{
    if (!m_socket)
        return {};
    QByteArray bytes = maxLen < 0 ? m_socket->readAll() : m_socket->read(maxLen);
    m_taken += bytes.size();
    return bytes;
}

QByteArray WinsockControl::PeekData(qint64 maxLen) const
{
    if (!m_socket)
        return {};
    return m_socket->peek(maxLen < 0 ? m_socket->bytesAvailable() : maxLen);
}

void WinsockControl::releaseSocket()
{
    QSslSocket* socket = m_socket;
    m_socket = nullptr;
    const bool encrypted = m_tlsState == TlsState::Encrypted;
    m_tlsState = TlsState::Plain;
    m_completeOwed = false;
    if (!socket)
        return;
    socket->disconnect(this);
    // Bytes already handed over still leave before the connection ends, and a TLS connection says
    // goodbye; the socket may be in one of its own signals right now, so it goes away later.
    connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    const bool unsent = socket->bytesToWrite() > 0 || socket->encryptedBytesToWrite() > 0;
    if ((unsent || encrypted) && socket->state() == QAbstractSocket::ConnectedState) {
        socket->disconnectFromHost();
        return;
    }
    socket->abort();
    socket->deleteLater();
}

void WinsockControl::Close()
{
    releaseSocket();
    if (QTcpServer* server = m_server) {
        m_server = nullptr;
        server->disconnect(this);
        server->close();
        server->deleteLater();
    }
    m_state = sckClosed;
}

} // namespace platform
