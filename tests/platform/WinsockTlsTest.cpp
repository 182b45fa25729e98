// TLS in the socket control against TLS servers on loopback, with certificates made by openssl:
// a private authority, self-signed and changed certificates, wrong names, broken handshakes.
#include "platform/net/CertificateTrust.h"
#include "platform/net/WinsockControl.h"
#include "platform/net/WinsockError.h"

#include "tests/support/TestCertificates.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TlsTestServer.h"
#include "tests/support/WaitUntil.h"

#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QSslSocket>

#include <gtest/gtest.h>

#include <memory>

using duopane::test::TestCertificates;
using duopane::test::TlsIdentity;
using duopane::test::TlsTestServer;
using duopane::test::waitUntil;
using platform::WinsockControl;
namespace WinsockError = platform::WinsockError;
using Tls = WinsockControl::TlsState;

namespace {

// The certificates are made once by openssl and shared. An empty Authority means making them
// failed, which SetUp reports with error().
TestCertificates& certificates()
{
    return TestCertificates::Shared();
}

const TlsIdentity& identity(const QString& tag)
{
    // The identities are cached per tag in a static hash, so each one is made only once per
    // process.
    static QHash<QString, TlsIdentity> made;
    if (!made.contains(tag)) {
        TestCertificates& c = certificates();
        // "trusted" and tags starting with "self" come from Identity. The other two tags have
        // their own recipes. For any other tag, made[tag] below inserts and returns a default
        // TlsIdentity.
        if (tag == "trusted" || tag.startsWith("self"))
            made.insert(tag, c.Identity(tag));
        else if (tag == "chain50")
            made.insert(tag, c.Chained(tag, "localhost", 49));
        else if (tag == "huge-subject") {
            QString subject = QStringLiteral("/CN=localhost");
            // Each part is "/OU=", a 4-digit zero-padded index, "-" and 55 x's, which is 64
            // characters. Starting from the 13 characters of "/CN=localhost", 1024 parts are
            // needed to reach 64 KiB: 13 + 1024 × 64 = 65549. The first part is "/OU=0000-xxx…",
            // the start checked later.
            for (int i = 0; subject.size() < 64 * 1024; ++i)
                subject += QStringLiteral("/OU=%1-%2").arg(i, 4, 10, QChar('0')).arg(QString(55, 'x'));
            made.insert(tag, c.Signed(tag, "localhost", subject));
        }
    }
    return made[tag];
}

// A server that speaks TLS from the first byte, greets once the connection is encrypted, and
// keeps every byte it received after decryption.
struct ImplicitServer {
    TlsTestServer server;
    // Holds what the QSslSocket's readyRead delivers, that is, bytes after decryption, from every
    // connection.
    QByteArray received;
    // Counts finished handshakes; each one is answered with the greeting.
    int encrypted = 0;

    explicit ImplicitServer(const TlsIdentity& id)
    {
        server.setIdentity(id);
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            // One newConnection can stand for several pending connections, so all of them are
            // drained.
            while (QSslSocket* s = server.nextSslConnection()) {
                QObject::connect(s, &QSslSocket::encrypted, s, [this, s] {
                    ++encrypted;
                    s->write("+OK hello\r\n");
                });
                QObject::connect(s, &QIODevice::readyRead, s, [this, s] { received += s->readAll(); });
                // Each accepted socket deletes itself on disconnect, so the server keeps none.
                QObject::connect(s, &QAbstractSocket::disconnected, s, &QObject::deleteLater);
                // Encryption starts as soon as the connection is accepted, so the very first byte
                // is TLS.
                s->startServerEncryption();
            }
        });
    }
    quint16 port() const { return server.serverPort(); }
};

// The spies attach at construction, so an Events must exist before the call whose signals it is
// meant to count.
struct Events {
    QSignalSpy connected;
    QSignalSpy encrypted;
    QSignalSpy questions;
    QSignalSpy errors;
    explicit Events(WinsockControl& c)
        : connected(&c, &WinsockControl::OnConnect), encrypted(&c, &WinsockControl::OnEncrypted),
          questions(&c, &WinsockControl::OnCertificateQuestion), errors(&c, &WinsockControl::OnError)
    {
    }
    // These read the first and second arguments of the last OnError, giving 0 and an empty text
    // when there was none.
    int errorNumber() const { return errors.isEmpty() ? 0 : errors.last().at(0).toInt(); }
    QString errorText() const { return errors.isEmpty() ? QString() : errors.last().at(1).toString(); }
};

class WinsockTls : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(certificates().Authority().isEmpty()) << certificates().error().toStdString();
        // Removing the trust store means no answer remembered by an earlier test carries over.
        QFile::remove(platform::CertificateTrust::FilePath());
    }
};

TEST_F(WinsockTls, ACertificateOfATrustedAuthorityConnectsWithoutAQuestion)
{
    ImplicitServer server(identity("trusted"));
    WinsockControl client;
    Events events(client);
    ASSERT_EQ(client.ConnectTls("localhost", server.port()), 0);
    // The wait ends on the greeting or on an error, so a failure shows up as error text and not as
    // a timeout.
    ASSERT_TRUE(waitUntil([&] { return client.BytesReceived() > 0 || !events.errors.isEmpty(); }));
    // Comparing with "" prints the error text if one came.
    EXPECT_EQ(events.errorText().toStdString(), "");
    EXPECT_EQ(events.questions.count(), 0);
    EXPECT_EQ(events.connected.count(), 1);
    EXPECT_EQ(events.encrypted.count(), 1);
    EXPECT_TRUE(client.IsEncrypted());
    EXPECT_EQ(client.State(), WinsockControl::sckConnected);
    EXPECT_EQ(client.GetData(), "+OK hello\r\n");
    EXPECT_EQ(client.SendData("USER joe\r\n"), 0);
    EXPECT_TRUE(waitUntil([&] { return server.received == "USER joe\r\n"; }));
    EXPECT_EQ(client.ServerCertificate(), identity("trusted").Certificate);
}

// Nothing of the caller's leaves while the question is open, and the answer is kept per host and port.
TEST_F(WinsockTls, ASelfSignedCertificateIsAskedOnceAndRemembered)
{
    const TlsIdentity& self = identity("self-1");
    ASSERT_FALSE(self.isNull()) << certificates().error().toStdString();
    ImplicitServer server(self);
    {
        WinsockControl client;
        Events events(client);
        ASSERT_EQ(client.ConnectTls("localhost", server.port()), 0);
        ASSERT_TRUE(waitUntil([&] { return events.questions.count() > 0 || !events.errors.isEmpty(); }));
        // While the question is open the control is AwaitingDecision.
        EXPECT_EQ(client.Tls(), Tls::AwaitingDecision);
        const platform::PeerCertificate& q = client.CertificateQuestion();
        EXPECT_EQ(q.Host, "localhost");
        EXPECT_EQ(q.Port, server.port());
        EXPECT_FALSE(q.Changed);
        EXPECT_TRUE(q.Reasons.contains("The certificate is self-signed.")) << q.ReasonText().toStdString();
        // The fingerprint is the certificate's SHA-256 digest in upper-case hex, with colons
        // between the bytes.
        EXPECT_EQ(q.Fingerprint(), QString::fromLatin1(self.Certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper()));
        EXPECT_EQ(q.Subject(), "CN=localhost");
        // Sends are refused with BadState, and there is no OnConnect until the certificate is
        // accepted.
        EXPECT_EQ(client.SendData("USER joe\r\n"), WinsockError::BadState);
        EXPECT_EQ(events.connected.count(), 0);
        // Accepting continues the connection; the greeting then arrives.
        client.AnswerCertificate(true);
        ASSERT_TRUE(waitUntil([&] { return client.BytesReceived() > 0 || !events.errors.isEmpty(); }));
        EXPECT_TRUE(client.IsEncrypted());
        EXPECT_EQ(events.questions.count(), 1);
        EXPECT_EQ(events.connected.count(), 1);
    }
    // The server got nothing, so the refused "USER joe" was dropped and not held back.
    EXPECT_TRUE(server.received.isEmpty());
    // The answer was stored for "localhost" but is found with "LocalHost": host names match
    // without regard to case.
    EXPECT_EQ(platform::CertificateTrust::AcceptedDigest("LocalHost", server.port()),
              self.Certificate.digest(QCryptographicHash::Sha256));

    WinsockControl again;
    Events events(again);
    ASSERT_EQ(again.ConnectTls("localhost", server.port()), 0);
    ASSERT_TRUE(waitUntil([&] { return again.BytesReceived() > 0 || !events.errors.isEmpty(); }));
    // The stored digest matches, so the second connection asks nothing.
    EXPECT_EQ(events.questions.count(), 0);
    EXPECT_TRUE(again.IsEncrypted());
    // Another port of the same host is another server.
    EXPECT_TRUE(platform::CertificateTrust::AcceptedDigest("localhost", quint16(server.port() + 1)).isEmpty());
}

TEST_F(WinsockTls, AChangedCertificateIsAskedAgainAndSaysSo)
{
    ImplicitServer server(identity("self-1"));
    // The store says self-1 for this host and port, but the server now presents self-2. That
    // mismatch is what makes the question's Changed true.
    ASSERT_TRUE(platform::CertificateTrust::Remember("localhost", server.port(), platform::CertificateDigest(identity("self-1").Certificate)));
    server.server.setIdentity(identity("self-2"));
    WinsockControl client;
    Events events(client);
    ASSERT_EQ(client.ConnectTls("localhost", server.port()), 0);
    ASSERT_TRUE(waitUntil([&] { return events.questions.count() > 0 || !events.errors.isEmpty(); }));
    EXPECT_TRUE(client.CertificateQuestion().Changed);
    EXPECT_EQ(client.CertificateQuestion().Digest(), platform::CertificateDigest(identity("self-2").Certificate));
    // Declining ends the connection at once with CertificateRejected and sckError.
    client.AnswerCertificate(false);
    EXPECT_EQ(events.errorNumber(), WinsockError::CertificateRejected);
    EXPECT_EQ(client.State(), WinsockControl::sckError);
    // Declining keeps what was accepted before.
    EXPECT_EQ(platform::CertificateTrust::AcceptedDigest("localhost", server.port()),
              platform::CertificateDigest(identity("self-1").Certificate));
}

TEST_F(WinsockTls, AWrongHostNameDeclinedEndsWithAClearErrorAndNothingSent)
{
    ImplicitServer server(identity("trusted"));
    WinsockControl client;
    Events events(client);
    // The certificate comes from the trusted authority but names "localhost". Connecting by IP
    // therefore still asks.
    ASSERT_EQ(client.ConnectTls("127.0.0.1", server.port()), 0);
    ASSERT_TRUE(waitUntil([&] { return events.questions.count() > 0 || !events.errors.isEmpty(); }));
    const QString reason = "The certificate was issued for 'localhost', not for '127.0.0.1'.";
    EXPECT_EQ(client.CertificateQuestion().ReasonText(), reason);
    client.AnswerCertificate(false);
    ASSERT_EQ(events.errors.count(), 1);
    EXPECT_EQ(events.errorNumber(), WinsockError::CertificateRejected);
    // The error text is a fixed prefix followed by the question's reason.
    EXPECT_EQ(events.errorText(), "The server's certificate was not accepted: " + reason);
    EXPECT_EQ(client.State(), WinsockControl::sckError);
    EXPECT_EQ(client.SendData("USER joe\r\n"), WinsockError::BadState);
    EXPECT_EQ(events.connected.count(), 0);
    EXPECT_TRUE(server.received.isEmpty());
    // A declined certificate leaves nothing in the store.
    EXPECT_TRUE(platform::CertificateTrust::AcceptedDigest("127.0.0.1", server.port()).isEmpty());
}

// Servers that do not finish a handshake: the caller gets an error of the TLS family, never a wait.
struct Broken {
    // The name is also the parameterised test's name, after spaces are replaced.
    const char* name;
    int expected;
    // Given the accepted socket and a real TLS server's port, plays its part.
    std::function<void(QTcpSocket*, quint16)> play;
};

// The fixture derives from WinsockTls so that its SetUp runs for every case.
class BrokenHandshake : public WinsockTls, public ::testing::WithParamInterface<Broken> {};

TEST_P(BrokenHandshake, EndsInAClearError)
{
    // A real TLS server that the relaying cases forward to.
    ImplicitServer real(identity("trusted"));
    // A plain TCP server, so each case controls exactly which bytes the client sees.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        while (QTcpSocket* s = server.nextPendingConnection())
            GetParam().play(s, real.port());
    });
    WinsockControl client;
    Events events(client);
    ASSERT_EQ(client.ConnectTls("localhost", server.serverPort()), 0);
    // Any error ends the wait; a handshake that hangs fails here after 20000 instead of never
    // returning.
    ASSERT_TRUE(waitUntil([&] { return !events.errors.isEmpty(); }, 20000)) << GetParam().name;
    EXPECT_EQ(events.errorNumber(), GetParam().expected) << events.errorText().toStdString();
    // The text begins with the number's own description, followed by detail.
    EXPECT_TRUE(events.errorText().startsWith(platform::WinsockError::description(GetParam().expected)));
    EXPECT_EQ(client.State(), WinsockControl::sckError);
    EXPECT_EQ(events.connected.count(), 0);
    EXPECT_EQ(events.questions.count(), 0);
}

// Relays the client's bytes to the real server, and only the first `kept` bytes of its answer back.
void relayCut(QTcpSocket* s, quint16 realPort, qsizetype kept)
{
    // Parented to the accepted socket, so it is deleted with it.
    auto* upstream = new QTcpSocket(s);
    // The lambda's captures are const copies, so the running count lives behind a shared pointer.
    auto passed = std::make_shared<qsizetype>(0);
    upstream->connectToHost(QHostAddress::LocalHost, realPort);
    QObject::connect(s, &QIODevice::readyRead, upstream, [s, upstream] { upstream->write(s->readAll()); });
    QObject::connect(upstream, &QIODevice::readyRead, s, [s, upstream, passed, kept] {
        // Only what is left of the budget passes. With kept = 60 and a first read of 1000 bytes,
        // 60 are forwarded, passed becomes 60 and the connection is cut. passed never exceeds
        // kept, so the length is never negative.
        const QByteArray bytes = upstream->readAll().left(kept - *passed);
        *passed += bytes.size();
        s->write(bytes);
        if (*passed >= kept) {
            s->flush();
            s->disconnectFromHost();
        }
    });
}

// The first two cases answer with bytes that are not a handshake. The last three close the
// connection at growing depths: at the client hello, and after 60 or 300 bytes of the real
// server's answer.
INSTANTIATE_TEST_SUITE_P(
    Tls, BrokenHandshake,
    ::testing::Values(
        Broken{"plain greeting", WinsockError::TlsHandshakeFailed,
               [](QTcpSocket* s, quint16) { s->write("+OK POP3 server ready\r\n"); }},
        Broken{"garbage", WinsockError::TlsHandshakeFailed,
               [](QTcpSocket* s, quint16) { s->write(QByteArray(300, '\x16') + QByteArray(3000, '\xA5')); }},
        Broken{"closed on the client hello", WinsockError::TlsClosedInHandshake,
               [](QTcpSocket* s, quint16) {
                   QObject::connect(s, &QIODevice::readyRead, s, [s] { s->disconnectFromHost(); });
               }},
        Broken{"closed in the server hello", WinsockError::TlsClosedInHandshake,
               [](QTcpSocket* s, quint16 real) { relayCut(s, real, 60); }},
        Broken{"closed after the server hello", WinsockError::TlsClosedInHandshake,
               [](QTcpSocket* s, quint16 real) { relayCut(s, real, 300); }}),
    [](const ::testing::TestParamInfo<Broken>& info) {
        // gtest allows only letters, digits and underscores in parameter names.
        QString name = QString::fromLatin1(info.param.name);
        name.replace(' ', '_');
        return name.toStdString();
    });

// Explicit TLS, as FTP's AUTH TLS and POP3's STLS do: plain first, then secured on request.
TEST_F(WinsockTls, StartTlsSecuresAConnectedSocket)
{
    TlsTestServer server;
    server.setIdentity(identity("trusted"));
    server.listen(QHostAddress::LocalHost, 0);
    QByteArray secured;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        QSslSocket* s = server.nextSslConnection();
        s->write("220 ready\r\n");
        QObject::connect(s, &QIODevice::readyRead, s, [s, &secured] {
            // Only the plain "AUTH TLS" line starts encryption. Once the socket is encrypted, the
            // first test fails and everything read goes to secured.
            if (!s->isEncrypted() && s->readAll() == "AUTH TLS\r\n") {
                s->write("234 go ahead\r\n");
                s->startServerEncryption();
                return;
            }
            secured += s->readAll();
        });
    });
    WinsockControl client;
    Events events(client);
    // StartTls before any connection is InvalidOp.
    ASSERT_EQ(client.StartTls(), WinsockError::InvalidOp);
    ASSERT_EQ(client.Connect("localhost", server.serverPort()), 0);
    // "220 ready\r\n" is 11 bytes; "234 go ahead\r\n", below, is 14.
    ASSERT_TRUE(waitUntil([&] { return client.BytesReceived() >= 11; }));
    EXPECT_EQ(client.GetData(), "220 ready\r\n");
    client.SendData("AUTH TLS\r\n");
    ASSERT_TRUE(waitUntil([&] { return client.BytesReceived() >= 14; }));
    EXPECT_EQ(client.GetData(), "234 go ahead\r\n");
    ASSERT_EQ(client.StartTls(), 0);
    // Right after StartTls the control is Handshaking, and sends are refused until it is
    // encrypted.
    EXPECT_EQ(client.Tls(), Tls::Handshaking);
    EXPECT_EQ(client.SendData("USER early\r\n"), WinsockError::BadState);
    ASSERT_TRUE(waitUntil([&] { return events.encrypted.count() == 1 || !events.errors.isEmpty(); }));
    EXPECT_EQ(events.connected.count(), 1); // the plain connect only
    EXPECT_EQ(client.SendData("USER joe\r\n"), 0);
    EXPECT_TRUE(waitUntil([&] { return secured == "USER joe\r\n"; }));
    // A second StartTls on an encrypted connection is InvalidOp.
    EXPECT_EQ(client.StartTls(), WinsockError::InvalidOp);
}

// An FTP server in active mode connects to us and is the TLS server of that connection; its
// certificate is the control connection's, taken without a second question.
TEST_F(WinsockTls, AnAcceptedConnectionIsSecuredWithTheControlConnectionsCertificate)
{
    // The peer always presents self-1. The data end is told to expect self-1 on the first pass and
    // self-2 on the second, so the passes cover a match and a mismatch.
    for (const char* given : {"self-1", "self-2"}) {
        WinsockControl listener;
        WinsockControl data;
        listener.Bind(0, "127.0.0.1");
        ASSERT_EQ(listener.Listen(), 0);
        QObject::connect(&listener, &WinsockControl::OnConnectionRequest, &listener, [&](qintptr id) { data.Accept(id); });
        // Roles are reversed: this socket connects to our listener and then acts as the TLS
        // server.
        QSslSocket server;
        QSslConfiguration configuration = server.sslConfiguration();
        configuration.setLocalCertificate(identity("self-1").Certificate);
        configuration.setPrivateKey(identity("self-1").Key);
        server.setSslConfiguration(configuration);
        server.connectToHost(QHostAddress::LocalHost, listener.LocalPort());
        ASSERT_TRUE(waitUntil([&] { return data.State() == WinsockControl::sckConnected; }));
        // Created after the connection, so only the TLS phase's events are counted.
        Events events(data);
        server.startServerEncryption();
        // The expected certificate is given up front. A match encrypts without a question; any
        // other certificate fails with CertificateMismatch, again without a question.
        ASSERT_EQ(data.StartTls({"localhost", {}, identity(given).Certificate}), 0);
        ASSERT_TRUE(waitUntil([&] { return events.encrypted.count() > 0 || !events.errors.isEmpty(); }));
        EXPECT_EQ(events.questions.count(), 0);
        if (QString(given) == "self-1") {
            EXPECT_TRUE(data.IsEncrypted()) << events.errorText().toStdString();
        } else {
            EXPECT_EQ(events.errorNumber(), WinsockError::CertificateMismatch);
            EXPECT_FALSE(data.IsEncrypted());
        }
    }
}

TEST_F(WinsockTls, AChainOfFiftyCertificatesIsVerified)
{
    const TlsIdentity& chain = identity("chain50");
    ASSERT_FALSE(chain.isNull()) << certificates().error().toStdString();
    ASSERT_EQ(chain.Chain.size(), 49);
    ImplicitServer server(chain);
    WinsockControl client;
    Events events(client);
    ASSERT_EQ(client.ConnectTls("localhost", server.port()), 0);
    // A question also ends the wait, so an unexpected question is caught by the checks below
    // instead of timing out.
    ASSERT_TRUE(waitUntil([&] { return client.BytesReceived() > 0 || !events.errors.isEmpty() || events.questions.count() > 0; }));
    EXPECT_TRUE(client.IsEncrypted()) << events.errorText().toStdString();
    EXPECT_EQ(events.questions.count(), 0);
}

// A name of 64 KiB reaches the question cut to what a window can show.
TEST_F(WinsockTls, A64KiBSubjectIsShownShortened)
{
    const TlsIdentity& huge = identity("huge-subject");
    ASSERT_FALSE(huge.isNull()) << certificates().error().toStdString();
    ImplicitServer server(huge);
    WinsockControl client;
    Events events(client);
    // The certificate is for "localhost", so connecting by IP forces a question, which is where
    // the subject is shown.
    ASSERT_EQ(client.ConnectTls("127.0.0.1", server.port()), 0);
    ASSERT_TRUE(waitUntil([&] { return events.questions.count() > 0 || !events.errors.isEmpty(); }));
    const platform::PeerCertificate& q = client.CertificateQuestion();
    EXPECT_TRUE(q.Subject().startsWith("CN=localhost, OU=0000-xxx")) << q.Subject().left(80).toStdString();
    // The shortened subject fits within ShownNameLength plus a suffix of at most 40 characters,
    // ending with " characters)".
    EXPECT_LE(q.Subject().size(), platform::PeerCertificate::ShownNameLength + 40);
    EXPECT_TRUE(q.Subject().endsWith(" characters)"));
    EXPECT_EQ(q.Issuer(), "CN=Duopane Test Authority");
    client.AnswerCertificate(false);
    EXPECT_EQ(events.errorNumber(), WinsockError::CertificateRejected);
}

// The reasons of the question, for errors the servers above do not show.
TEST(PeerCertificate, ReasonsAreSentencesOfTheirOwn)
{
    const QSslCertificate c = identity("self-1").Certificate;
    ASSERT_FALSE(c.isNull());
    const struct {
        QSslError::SslError error;
        QString starts;
    } table[] = {
        {QSslError::SelfSignedCertificate, "The certificate is self-signed."},
        {QSslError::SelfSignedCertificateInChain, "The certificate is self-signed."},
        {QSslError::CertificateExpired, "The certificate expired on "},
        {QSslError::CertificateNotYetValid, "The certificate is not valid before "},
        {QSslError::UnableToGetLocalIssuerCertificate, "The certificate's issuer is not known."},
        {QSslError::CertificateRevoked, "The certificate has been revoked."},
        {QSslError::HostNameMismatch, "The certificate was issued for 'localhost', not for 'mail.example.org'."},
    };
    for (const auto& row : table) {
        // Each row gives From one error of one kind and expects exactly one sentence, beginning as
        // listed.
        const auto report = platform::PeerCertificate::From(c, {QSslError(row.error, c)}, "mail.example.org", 995);
        ASSERT_EQ(report.Reasons.size(), 1);
        EXPECT_TRUE(report.Reasons[0].startsWith(row.starts)) << report.Reasons[0].toStdString();
    }
    // The same reason twice is told once.
    const auto twice = platform::PeerCertificate::From(
        c, {QSslError(QSslError::SelfSignedCertificate, c), QSslError(QSslError::SelfSignedCertificateInChain, c)}, "h", 1);
    // The two self-signed kinds give the same sentence, and it is reported once.
    EXPECT_EQ(twice.Reasons.size(), 1);
}

TEST(CertificateTrust, TheStoreSurvivesDamageAndKeepsOneEntryPerServer)
{
    QFile::remove(platform::CertificateTrust::FilePath());
    const QByteArray a(32, 'a');
    const QByteArray b(32, 'b');
    // "Mail.Example.org" and "mail.example.org" on 995 are the same server, so the later b
    // replaces a. "::1" shows that IPv6 hosts are kept.
    ASSERT_TRUE(platform::CertificateTrust::Remember("Mail.Example.org", 995, a));
    ASSERT_TRUE(platform::CertificateTrust::Remember("::1", 995, b));
    ASSERT_TRUE(platform::CertificateTrust::Remember("mail.example.org", 995, b));
    EXPECT_EQ(platform::CertificateTrust::AcceptedDigest("mail.example.org", 995), b);
    EXPECT_EQ(platform::CertificateTrust::AcceptedDigest("::1", 995), b);
    EXPECT_TRUE(platform::CertificateTrust::AcceptedDigest("mail.example.org", 110).isEmpty());
    // A host with a space and a 3-byte digest are refused; the digests stored here are 32 bytes
    // long.
    EXPECT_FALSE(platform::CertificateTrust::Remember("bad host", 995, a));
    EXPECT_FALSE(platform::CertificateTrust::Remember("short.example", 995, "abc"));
    QFile file(platform::CertificateTrust::FilePath());
    ASSERT_TRUE(file.open(QIODevice::Append));
    // Damaged lines are appended: one without fields, a port above 65535, a digest that is not hex
    // and a 10000-character line. The lookups and Remember below must still work around them.
    file.write("garbage line\nhost 99999 " + a.toHex() + "\nhost 21 zz\n" + QByteArray(10000, 'x') + "\n");
    file.close();
    EXPECT_EQ(platform::CertificateTrust::AcceptedDigest("mail.example.org", 995), b);
    ASSERT_TRUE(platform::CertificateTrust::Remember("ftp.example.org", 21, a));
    EXPECT_EQ(platform::CertificateTrust::AcceptedDigest("ftp.example.org", 21), a);
    EXPECT_EQ(platform::CertificateTrust::AcceptedDigest("::1", 995), b);
}

} // namespace
