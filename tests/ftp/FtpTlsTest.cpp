// FTP over TLS: the engine against vsftpd configured as servers that insist on TLS are, and
// against small servers of the test's own for what vsftpd never does (a handshake cut off,
// AUTH TLS or PBSZ refused, the commands on the wire while the user is asked).
#include "tests/ftp/FtpTestClient.h"
#include "tests/ftp/ScriptedFtpServer.h"
#include "tests/ftp/TestFiles.h"
#include "tests/ftp/TlsFtpStub.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/VsftpdServer.h"

#include "ftp/mFTPTexts.h"
#include "platform/net/WinsockError.h"
#include "platform/ui/net/CertificateDialog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace duopane::test;
using platform::QuestionKind;

namespace {

// The engine as the FTP window drives it, with the window's certificate question: asked through
// the prompt service once the engine's call returned, the answer given back as a command.
struct TlsClient : FtpTestClient {
    int questions = 0;
    QStringList sentWhenAsked;

    TlsClient(quint16 port, FtpEncryption encryption, bool passive = true)
        : FtpTestClient(port, passive, QStringLiteral("anonymous"), QStringLiteral("guest@example.org"))
    {
        params.Host = QStringLiteral("localhost");
        params.Encryption = encryption;
        QObject::connect(&session, &FtpSession::CertificateNeeded, [this](const platform::PeerCertificate& certificate) {
            ++questions;
            QMetaObject::invokeMethod(&session, [this, certificate] {
                session.AnswerCertificate(platform::CertificateDialog::Ask(certificate));
            }, Qt::QueuedConnection);
        });
    }

    common::Status logOnStatus()
    {
        const FtpOperationId id = session.LogOn(params);
        finish(id);
        return ended.value(id, common::Error{-1, QStringLiteral("the log-on never ended")});
    }
};

int codeOf(const common::Status& status)
{
    return status.ok() ? 0 : status.error().code;
}

QString textOf(const common::Status& status)
{
    return status.ok() ? QString() : mFTPTexts::Error(status.error());
}

// What a fresh vsftpd needs: certificates made by openssl, the server started on loopback.
class VsftpdTls : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString why = VsftpdServer::Unavailable();
        if (!why.isEmpty())
            GTEST_SKIP() << why.toStdString();
    }

    // A server with that identity, its files written before it starts.
    void start(const TlsIdentity& identity, VsftpdServer::Options options = {})
    {
        ASSERT_FALSE(identity.isNull()) << TestCertificates::Shared().error().toStdString();
        server = std::make_unique<VsftpdServer>(testRoot() + QStringLiteral("/vsftpd-%1").arg(++s_count), identity, options);
        for (const auto& [name, bytes] : files) {
            QDir().mkpath(QFileInfo(server->root() + name).path());
            ASSERT_TRUE(writeFile(server->root() + name, bytes));
        }
        ASSERT_TRUE(server->start()) << server->error().toStdString();
    }

    static const TlsIdentity& trusted() { return TestCertificates::Shared().Identity(QStringLiteral("trusted")); }

    QList<std::pair<QString, QByteArray>> files;
    std::unique_ptr<VsftpdServer> server;
    static inline int s_count = 0;
};

class VsftpdTree : public VsftpdTls, public ::testing::WithParamInterface<bool> {};

// Every listing and file goes over TLS, and vsftpd serves a data connection only when it resumes
// the control connection's session: each one arriving whole proves both.
TEST_P(VsftpdTree, ListsDownloadsAndUploadsATreeOverTls)
{
    files = {{"/pub/one.bin", pattern(25397, 1)}, {"/pub/sub/two.bin", pattern(300000, 2)}, {"/pub/sub/empty.txt", {}}};
    start(trusted(), {.writable = true});
    ASSERT_FALSE(HasFatalFailure());
    TlsClient client(server->port(), FtpEncryption::RequireExplicit, GetParam());
    const common::Status logOn = client.logOnStatus();
    ASSERT_TRUE(logOn.ok()) << textOf(logOn).toStdString() << client.host.logText().toStdString() << server->log().toStdString();
    EXPECT_EQ(client.questions, 0) << "a certificate of a trusted authority needs no question";
    EXPECT_TRUE(client.host.logged(FtpLogColour::Magenta, "Secured with TLS"));
    EXPECT_TRUE(client.host.logged(FtpLogColour::Blue, "PROT P"));
    const cFTPList* top = client.list("/");
    ASSERT_NE(top, nullptr) << client.host.logText().toStdString() << server->log().toStdString();
    EXPECT_GE(client.indexOf(*top, "pub"), 0);

    QTemporaryDir local;
    const QString target = local.path() + "/down/";
    QDir().mkpath(target);
    ASSERT_TRUE(client.downloadTransferList(target, {"/pub/"})) << client.host.logText().toStdString();
    EXPECT_EQ(readAll(target + "pub/one.bin"), pattern(25397, 1));
    EXPECT_EQ(readAll(target + "pub/sub/two.bin"), pattern(300000, 2));
    EXPECT_EQ(QFileInfo(target + "pub/sub/empty.txt").size(), 0);

    // Uploads end with the TLS goodbye after the last byte: vsftpd keeps what it was sent only then.
    const QString source = local.path() + "/up/";
    QDir().mkpath(source + "tree/inner");
    const QList<std::pair<QString, QByteArray>> sent = {{"tree/exact.bin", pattern(25396, 3)},
                                                        {"tree/inner/more.bin", pattern(25396 * 81 + 1, 4)},
                                                        {"tree/inner/empty.bin", {}},
                                                        {"single.bin", pattern(10, 5)}};
    for (const auto& [name, bytes] : sent)
        ASSERT_TRUE(writeFile(source + name, bytes));
    ASSERT_TRUE(client.changeFolder("/incoming/")) << client.host.logText().toStdString();
    ASSERT_TRUE(client.uploadLocalPaths({source + "tree", source + "single.bin"}))
        << client.host.logText().toStdString() << server->log().toStdString();
    for (const auto& [name, bytes] : sent) {
        EXPECT_TRUE(QFileInfo(server->incoming() + "/" + name).isFile()) << name.toStdString();
        const QByteArray arrived = readAll(server->incoming() + "/" + name);
        EXPECT_EQ(arrived.size(), bytes.size()) << name.toStdString();
        EXPECT_EQ(arrived, bytes) << name.toStdString() << "\n" << client.host.logText().toStdString()
                                  << server->log().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(PassiveAndActive, VsftpdTree, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Passive" : "Active"; });

TEST_F(VsftpdTls, ImplicitTlsSiteLogsOnAndDownloads)
{
    files = {{"/readme.txt", "over TLS from the first byte\n"}};
    start(trusted(), {.implicitTls = true});
    ASSERT_FALSE(HasFatalFailure());
    TlsClient client(server->port(), FtpEncryption::RequireImplicit);
    const common::Status logOn = client.logOnStatus();
    ASSERT_TRUE(logOn.ok()) << textOf(logOn).toStdString() << client.host.logText().toStdString() << server->log().toStdString();
    // Never sent (the server's answer to FEAT may still name it).
    EXPECT_FALSE(client.host.logged(FtpLogColour::Blue, "AUTH TLS"));
    EXPECT_TRUE(client.host.logged(FtpLogColour::Magenta, "Secured with TLS"));
    QTemporaryDir local;
    ASSERT_TRUE(client.downloadBatch(local.path() + "/", {"readme.txt?29"})) << client.host.logText().toStdString();
    EXPECT_EQ(readAll(local.path() + "/readme.txt"), "over TLS from the first byte\n");
}

// A download cut earlier goes on where its part ends over TLS too: FEAT, asked once the
// protection is set, announced REST STREAM, and the data connection after REST is secured as
// any other (a whole new download over the part would show in the bytes).
TEST_F(VsftpdTls, AResumedDownloadGoesOnFromItsPartOverTls)
{
    const QByteArray whole = pattern(300000, 6);
    files = {{"/cut.bin", whole}};
    start(trusted());
    ASSERT_FALSE(HasFatalFailure());
    TlsClient client(server->port(), FtpEncryption::RequireExplicit);
    const common::Status logOn = client.logOnStatus();
    ASSERT_TRUE(logOn.ok()) << textOf(logOn).toStdString() << client.host.logText().toStdString() << server->log().toStdString();
    ASSERT_TRUE(client.session.CanResume()) << client.host.logText().toStdString();
    QTemporaryDir local;
    QByteArray part = whole.left(100000);
    part.replace(0, 4, "part");
    ASSERT_TRUE(writeFile(local.path() + "/cut.bin", part));
    ASSERT_TRUE(client.finish(client.session.DownloadBatch(local.path() + "/", {"cut.bin?300000"}, true)))
        << client.host.logText().toStdString() << server->log().toStdString();
    EXPECT_TRUE(client.host.logged(FtpLogColour::Blue, "REST 100000"));
    EXPECT_TRUE(readAll(local.path() + "/cut.bin") == part + whole.mid(part.size()));
}

// A self-signed certificate is put to the user once; accepted, it is known for this server from
// then on, also to the next connection, and the data connections never ask.
TEST_F(VsftpdTls, SelfSignedCertificateIsAskedOnceAndRemembered)
{
    files = {{"/readme.txt", "hello\n"}};
    start(TestCertificates::Shared().Identity(QStringLiteral("self-vsftpd")));
    ASSERT_FALSE(HasFatalFailure());
    prompt().expect(QuestionKind::Certificate, QStringLiteral("localhost"), 1);
    {
        TlsClient first(server->port(), FtpEncryption::ExplicitIfAvailable);
        const common::Status logOn = first.logOnStatus();
        ASSERT_TRUE(logOn.ok()) << textOf(logOn).toStdString() << first.host.logText().toStdString();
        EXPECT_EQ(first.questions, 1);
        EXPECT_NE(first.list("/"), nullptr);
    }
    EXPECT_TRUE(prompt().allAnswered());
    TlsClient second(server->port(), FtpEncryption::RequireExplicit);
    const common::Status again = second.logOnStatus();
    ASSERT_TRUE(again.ok()) << textOf(again).toStdString() << second.host.logText().toStdString();
    EXPECT_EQ(second.questions, 0);
    const cFTPList* list = second.list("/");
    ASSERT_NE(list, nullptr);
    EXPECT_GE(second.indexOf(*list, "readme.txt"), 0);
}

// While the user looks at the certificate nothing of the log-on has gone out: no USER, no PASS.
// Declined, nothing ever goes; accepted, the log-on goes on over TLS.
TEST(FtpTlsWire, NothingIsSentBeforeTheCertificateIsAnswered)
{
    struct Case {
        const char* tag;
        bool implicitTls;
        bool accept;
        QStringList sentAfter;
    };
    const QStringList logOn = {"AUTH TLS", "USER anonymous", "PASS guest@example.org", "PBSZ 0", "PROT P", "FEAT", "SYST", "PWD"};
    const Case cases[] = {
        {"self-wire-explicit-yes", false, true, logOn},
        {"self-wire-explicit-no", false, false, {"AUTH TLS"}},
        {"self-wire-implicit-yes", true, true, logOn.mid(1)},
        {"self-wire-implicit-no", true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const TlsIdentity& identity = TestCertificates::Shared().Identity(QString::fromLatin1(c.tag));
        ASSERT_FALSE(identity.isNull());
        TlsFtpStub stub(identity, c.implicitTls);
        QStringList sentWhenAsked = {"<not asked>"};
        prompt().expect(QuestionKind::Certificate, QStringLiteral("localhost"), [&](const platform::Question&) {
            // The client is paused in its handshake: a second for anything it would still send.
            waitUntil([] { return false; }, 1000);
            sentWhenAsked = stub.received;
            return platform::Answer{c.accept ? 1 : 0, {}};
        });
        TlsClient client(stub.port(), c.implicitTls ? FtpEncryption::RequireImplicit : FtpEncryption::RequireExplicit);
        const common::Status status = client.logOnStatus();
        EXPECT_EQ(sentWhenAsked, c.implicitTls ? QStringList() : QStringList{"AUTH TLS"});
        EXPECT_EQ(status.ok(), c.accept) << textOf(status).toStdString();
        if (!c.accept) {
            EXPECT_EQ(codeOf(status), FtpError::SecureConnection);
            EXPECT_TRUE(textOf(status).contains("certificate was not accepted")) << textOf(status).toStdString();
        }
        // Anything late would have come by now.
        waitUntil([] { return false; }, 300);
        EXPECT_EQ(stub.received, c.sentAfter);
        EXPECT_TRUE(prompt().allAnswered());
    }
}

// A server that breaks off its handshake, or answers it with text, ends the log-on at once with
// the socket's words, long before the waiting time; nothing of the log-on is sent.
TEST(FtpTlsWire, ABrokenHandshakeEndsTheLogOnWithAClearError)
{
    struct Case {
        const char* tag;
        TlsFtpStub::Handshake handshake;
        bool implicitTls;
        const char* says;
    };
    const Case cases[] = {
        {"dropped explicit", TlsFtpStub::Handshake::Drop, false, "TLS"},
        {"dropped implicit", TlsFtpStub::Handshake::Drop, true, "TLS"},
        {"garbage explicit", TlsFtpStub::Handshake::Garbage, false, "TLS"},
        {"garbage implicit", TlsFtpStub::Handshake::Garbage, true, "TLS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        TlsFtpStub stub(TestCertificates::Shared().Identity(QStringLiteral("trusted")), c.implicitTls);
        stub.handshake = c.handshake;
        TlsClient client(stub.port(), c.implicitTls ? FtpEncryption::RequireImplicit : FtpEncryption::RequireExplicit);
        client.params.WaitTime = 60;
        QElapsedTimer clock;
        clock.start();
        const common::Status status = client.logOnStatus();
        EXPECT_LT(clock.elapsed(), 30000);
        EXPECT_EQ(codeOf(status), FtpError::SecureConnection) << textOf(status).toStdString() << client.host.logText().toStdString();
        EXPECT_TRUE(textOf(status).startsWith("No secure connection: ")) << textOf(status).toStdString();
        EXPECT_TRUE(textOf(status).contains(c.says)) << textOf(status).toStdString();
        EXPECT_FALSE(stub.received.contains("USER anonymous"));
    }
}

// AUTH TLS refused: a site that only prefers TLS goes on plain and says so; one that requires it
// stops, and its password never goes out. A server that is busy is no refusal of TLS.
TEST(FtpTlsWire, RefusedAuthTlsFallsBackOnlyWhereTheSiteAllows)
{
    struct Case {
        const char* tag;
        FtpEncryption encryption;
        QByteArray reply;
        int code; // 0: logged on
    };
    const Case cases[] = {
        {"prefers, 500", FtpEncryption::ExplicitIfAvailable, "500 AUTH not understood", 0},
        {"prefers, 530", FtpEncryption::ExplicitIfAvailable, "530 Please login with USER and PASS.", 0},
        {"prefers, busy", FtpEncryption::ExplicitIfAvailable, "421 Too busy", 421},
        {"prefers, odd agreement", FtpEncryption::ExplicitIfAvailable, "200 Whatever", FtpError::SecureConnection},
        {"requires, 500", FtpEncryption::RequireExplicit, "500 AUTH not understood", FtpError::TlsRequired},
        {"requires, 530", FtpEncryption::RequireExplicit, "530 Please login with USER and PASS.", FtpError::TlsRequired},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        ScriptedFtpServer server;
        server.on("AUTH", [&server, &c](const QString&) { server.reply(c.reply + "\r\n"); });
        TlsClient client(server.port(), c.encryption);
        client.params.Host = QStringLiteral("127.0.0.1");
        const common::Status status = client.logOnStatus();
        EXPECT_EQ(codeOf(status), c.code) << textOf(status).toStdString() << client.host.logText().toStdString();
        EXPECT_EQ(server.received.value(0), "AUTH TLS");
        const bool loggedOn = c.code == 0;
        EXPECT_EQ(server.received.contains("USER anonymous"), loggedOn) << server.received.join('|').toStdString();
        EXPECT_EQ(client.host.logged(FtpLogColour::Red, "127.0.0.1 offers no FTP over TLS"), loggedOn);
        EXPECT_FALSE(client.host.logText().contains("PROT P"));
        if (loggedOn) {
            const QStringList plainLogOn = {"AUTH TLS", "USER anonymous", "PASS guest@example.org", "FEAT", "SYST", "PWD"};
            EXPECT_EQ(server.received.mid(0, plainLogOn.size()), plainLogOn);
        }
        if (c.code == FtpError::TlsRequired) {
            EXPECT_TRUE(textOf(status).contains(QString::fromLatin1(c.reply))) << textOf(status).toStdString();
        }
    }
}

// TLS came up, then the server will not protect the data connections: the log-on ends with its
// reply instead of sending listings in the clear or waiting for data connections it refuses.
TEST(FtpTlsWire, RefusedDataProtectionEndsTheLogOn)
{
    struct Case {
        const char* verb;
        QByteArray reply;
        QStringList sent;
    };
    const Case cases[] = {
        {"PBSZ", "500 PBSZ not understood", {"AUTH TLS", "USER anonymous", "PASS guest@example.org", "PBSZ 0"}},
        {"PROT", "534 Protection level refused", {"AUTH TLS", "USER anonymous", "PASS guest@example.org", "PBSZ 0", "PROT P"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verb);
        TlsFtpStub stub(TestCertificates::Shared().Identity(QStringLiteral("trusted")));
        stub.replies.insert(QString::fromLatin1(c.verb), c.reply);
        TlsClient client(stub.port(), FtpEncryption::ExplicitIfAvailable);
        const common::Status status = client.logOnStatus();
        EXPECT_EQ(codeOf(status), FtpError::DataProtectionRefused) << textOf(status).toStdString();
        EXPECT_TRUE(textOf(status).contains(QString::fromLatin1(c.reply))) << textOf(status).toStdString();
        EXPECT_EQ(stub.received, c.sent);
    }
}

} // namespace
