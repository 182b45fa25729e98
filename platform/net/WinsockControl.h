#pragma once

#include "platform/net/PeerCertificate.h"
#include "platform/net/TlsSettings.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSslError>
#include <QString>

class QSslSocket;
class QTcpServer;

namespace platform {

// The TCP socket control: one connection (or one listening port) with the control's states,
// events and error numbers. Methods answer 0 or a Winsock error number instead of raising;
// failures that happen later arrive as OnError, after which State() is sckError.
//
// A connection can be secured with TLS, from the start (ConnectTls) or once connected (StartTls).
// The server's certificate is verified against the system's authorities and the host name; one
// that fails and that the user did not accept for this host and port before pauses the handshake
// and raises OnCertificateQuestion. The window asks the user and answers with AnswerCertificate.
// Until OnEncrypted nothing can be sent: SendData refuses.
class WinsockControl : public QObject {
    Q_OBJECT
public:
    enum SocketState : int {
        sckClosed = 0,
        sckOpen = 1,
        sckListening = 2,
        sckConnectionPending = 3,
        sckResolvingHost = 4,
        sckHostResolved = 5,
        sckConnecting = 6,
        sckConnected = 7,
        sckClosing = 8, // the peer has closed; what it sent can still be read
        sckError = 9,
    };

    enum class TlsState {
        Plain,
        Handshaking,
        AwaitingDecision, // the certificate needs the user's answer
        Encrypted,
    };

    explicit WinsockControl(QObject* parent = nullptr);
    ~WinsockControl() override;

    int State() const { return m_state; }
    quint16 LocalPort() const;
    void SetLocalPort(quint16 port) { m_localPort = port; }
    QString LocalIP() const;
    QString RemoteHost() const { return m_remoteHost; }
    void SetRemoteHost(const QString& host) { m_remoteHost = host; }
    QString RemoteHostIP() const;
    quint16 RemotePort() const;
    void SetRemotePort(quint16 port) { m_remotePort = port; }
    // Bytes waiting to be read with GetData.
    qint64 BytesReceived() const;

    // The local end used by the next Connect or Listen; an empty address means every address.
    int Bind(quint16 localPort, const QString& localIP = {});
    int Connect();
    int Connect(const QString& remoteHost, quint16 remotePort);
    int Listen();
    // Takes over the connection offered by OnConnectionRequest (of this or another control);
    // only valid inside that event.
    int Accept(qintptr requestID);
    // Connects and sets up TLS at once; OnConnect comes when the connection is encrypted.
    int ConnectTls(const QString& remoteHost, quint16 remotePort, const TlsSettings& tls = {});
    // Sets up TLS on this connection, in the client's role (also on an accepted connection, which
    // has no host name of its own: give tls.PeerName then). OnEncrypted tells when it is done.
    int StartTls(const TlsSettings& tls = {});
    TlsState Tls() const { return m_tlsState; }
    bool IsEncrypted() const { return m_tlsState == TlsState::Encrypted; }
    // The TLS session to resume on another connection to this server (TlsSettings::ResumeSession).
    // With TLS 1.3 it comes a little after OnEncrypted, with the server's first session ticket.
    QByteArray TlsSession() const;
    // "TLSv1.3, TLS_AES_256_GCM_SHA384": the protocol and cipher of an encrypted connection.
    QString TlsDescription() const;
    // The certificate the server presented; null on a plain connection.
    QSslCertificate ServerCertificate() const;
    // What the user is to decide on, while Tls() is AwaitingDecision.
    const PeerCertificate& CertificateQuestion() const { return m_question; }
    // The user's answer: accepting remembers the certificate for this host and port and goes on;
    // declining ends the connection with CertificateRejected.
    void AnswerCertificate(bool accept);

    int SendData(const QByteArray& data);
    // Reads (and removes) up to maxLen bytes, all of them when maxLen < 0.
    QByteArray GetData(qint64 maxLen = -1);
    QByteArray PeekData(qint64 maxLen = -1) const;
    void Close();

signals:
    void OnConnect();
    void OnConnectionRequest(qintptr requestID);
    void OnDataArrival(qint64 bytesTotal);
    void OnSendProgress(qint64 bytesSent, qint64 bytesRemaining);
    void OnSendComplete();
    void OnClose();
    void OnError(int number, const QString& description);
    void OnEncrypted();
    void OnCertificateQuestion();

private:
    int connectTo(const QString& remoteHost, quint16 remotePort, bool secure, const TlsSettings& tls);
    void attach(QSslSocket* socket);
    void prepareTls(const TlsSettings& tls);
    QString verifiedName() const;
    void socketError(int qtError);
    void sslErrors(const QList<QSslError>& errors);
    void encrypted();
    void failTls(int number, const QString& detail = {});
    void checkSendComplete();
    void releaseSocket();
    void takeOffers();
    void raiseError(int number, const QString& detail = {});
    void socketStateChanged(int qtState);
    void peerClosed();
    void offerData();
    void bytesWritten(qint64 bytes);

    QPointer<QSslSocket> m_socket;
    QPointer<QTcpServer> m_server;
    int m_state = sckClosed;
    quint16 m_localPort = 0;
    QHostAddress m_bindAddress;
    QString m_remoteHost;
    quint16 m_remotePort = 0;
    // Bytes handed out by GetData, so offerData sees whether a handler took any.
    qint64 m_taken = 0;
    // Data was sent and OnSendComplete has not told that all of it left.
    bool m_completeOwed = false;
    TlsState m_tlsState = TlsState::Plain;
    TlsSettings m_tls;
    PeerCertificate m_question;
};

} // namespace platform
