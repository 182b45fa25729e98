// The checking window over TLS against scripted servers that record every command they get: the
// certificate question, what reaches the server before the answer, and broken handshakes.
#include "mail/fCheckMail.h"

#include "platform/net/CertificateTrust.h"
#include "platform/prompt/SystemMessageBox.h"
#include "tests/mail/MailTestSupport.h"
#include "tests/mail/ScriptedPop3Server.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestCertificates.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using duopane::test::prompt;
using duopane::test::TestCertificates;
using platform::QuestionKind;

namespace {

// One message; CAPA offers STLS when `stls` is set.
ScriptedPop3Server::Script mailbox(bool stls)
{
    return [stls](const QByteArray& c) -> QByteArrayList {
        if (c == "CAPA")
            return {"+OK\r\nTOP\r\nUIDL\r\nUSER\r\n" + QByteArray(stls ? "STLS\r\n" : "") + ".\r\n"};
        if (c == "STAT")
            return {"+OK 1 100\r\n"};
        if (c == "UIDL")
            return {"+OK\r\n1 uid-1\r\n.\r\n"};
        if (c.startsWith("TOP "))
            return {"+OK\r\n" + mailtest::mail("friend@example.org", "over TLS", "t1@example.org") + ".\r\n"};
        if (c == "QUIT")
            return {"+OK bye\r\n"};
        return {"+OK\r\n"};
    };
}

class CheckMailTls : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(TestCertificates::Shared().Authority().isEmpty()) << TestCertificates::Shared().error().toStdString();
        QFile::remove(platform::CertificateTrust::FilePath());
        settings.WaitTime = 20;
    }

    const duopane::test::TlsIdentity& identity(const QString& tag)
    {
        const auto& id = TestCertificates::Shared().Identity(tag);
        EXPECT_FALSE(id.isNull()) << TestCertificates::Shared().error().toStdString();
        return id;
    }

    // The certificate question, answered; what the server had received when it was asked is kept.
    void expectQuestion(ScriptedPop3Server& server, const QString& contains, bool accept)
    {
        prompt().expect(QuestionKind::Certificate, contains, [this, &server, accept](const platform::Question&) {
            receivedAtQuestion = server.received();
            return platform::Answer{accept ? 1 : 0, {}};
        });
    }

    cMailSettings settings;
    cMailList list;
    QStringList receivedAtQuestion{"<not asked>"};
};

// Secured from the start: the question comes before a single command, and the answer is kept.
TEST_F(CheckMailTls, ASelfSignedServerIsAskedAboutOnceAndNothingIsSentBeforeTheAnswer)
{
    ScriptedPop3Server server(mailbox(false));
    server.setTls(identity("self-1"), true);
    mailtest::addAccount(settings, "localhost", server.port(), "joe", "secret", Pop3Security::SslTls);
    expectQuestion(server, "The certificate is self-signed.", true);
    EXPECT_TRUE(mailtest::runCheck(list, settings));
    EXPECT_TRUE(prompt().allAnswered());
    EXPECT_TRUE(receivedAtQuestion.isEmpty()) << receivedAtQuestion.join(',').toStdString();
    EXPECT_EQ(server.received().mid(0, 3), (QStringList{"USER joe", "PASS secret", "STAT"}));
    EXPECT_EQ(server.encryptedConnections(), 1);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items()[0]->Subject.toStdString(), "over TLS ");

    // Remembered: the next check asks nothing (an unexpected question would fail the test).
    EXPECT_TRUE(mailtest::runCheck(list, settings));
    EXPECT_EQ(server.encryptedConnections(), 2);
    EXPECT_EQ(server.received().filter("USER").size(), 2);
}

// STLS: the server hears CAPA and STLS in the clear, then nothing until the user has answered;
// declined, it never hears the login.
TEST_F(CheckMailTls, AStlsAccountSendsNoLoginWhenTheCertificateIsDeclined)
{
    ScriptedPop3Server server(mailbox(true));
    server.setTls(identity("self-1"), false);
    mailtest::addAccount(settings, "localhost", server.port(), "joe", "secret", Pop3Security::Stls);
    expectQuestion(server, "localhost:" + QString::number(server.port()), false);
    prompt().expect(QuestionKind::SystemMessageBox,
                    "The server's certificate was not accepted: The certificate is self-signed.",
                    platform::IDOK);
    prompt().expect(QuestionKind::MessageBox, "Last command was 'STLS'", 1);
    EXPECT_TRUE(mailtest::runCheck(list, settings));
    EXPECT_TRUE(prompt().allAnswered());
    EXPECT_EQ(receivedAtQuestion, (QStringList{"CAPA", "STLS"}));
    EXPECT_EQ(server.received(), (QStringList{"CAPA", "STLS"}));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(platform::CertificateTrust::AcceptedDigest("localhost", server.port()).isEmpty());
}

TEST_F(CheckMailTls, AChangedCertificateIsAskedAboutAgain)
{
    ScriptedPop3Server server(mailbox(true));
    server.setTls(identity("self-1"), false);
    mailtest::addAccount(settings, "localhost", server.port(), "joe", "secret", Pop3Security::Stls);
    expectQuestion(server, "is not trusted", true);
    EXPECT_TRUE(mailtest::runCheck(list, settings));
    ASSERT_TRUE(prompt().allAnswered());

    server.setTls(identity("self-2"), false);
    expectQuestion(server, "has changed since you accepted it", true);
    EXPECT_TRUE(mailtest::runCheck(list, settings));
    EXPECT_TRUE(prompt().allAnswered());
    EXPECT_EQ(receivedAtQuestion.mid(receivedAtQuestion.lastIndexOf("QUIT") + 1), (QStringList{"CAPA", "STLS"}));
    EXPECT_EQ(platform::CertificateTrust::AcceptedDigest("localhost", server.port()),
              platform::CertificateDigest(identity("self-2").Certificate));
    EXPECT_EQ(server.received().filter("PASS").size(), 2);
}

// The certificate is good, but for another name: declined, the user reads why, and no login left.
TEST_F(CheckMailTls, AWrongHostNameDeclinedIsRefusedWithAClearMessage)
{
    ScriptedPop3Server server(mailbox(false));
    server.setTls(identity("trusted"), true);
    mailtest::addAccount(settings, "127.0.0.1", server.port(), "joe", "secret", Pop3Security::SslTls);
    expectQuestion(server, "The certificate was issued for 'localhost', not for '127.0.0.1'.", false);
    prompt().expect(QuestionKind::SystemMessageBox,
                    "The server's certificate was not accepted: The certificate was issued for "
                    "'localhost', not for '127.0.0.1'.",
                    platform::IDOK);
    // Nothing was sent, so the account is offered again through the login window; cancelled.
    prompt().expect(QuestionKind::Modal, "POP3 Server Connection", 0);
    EXPECT_TRUE(mailtest::runCheck(list, settings));
    EXPECT_TRUE(prompt().allAnswered());
    EXPECT_TRUE(receivedAtQuestion.isEmpty());
    EXPECT_TRUE(server.received().isEmpty());
}

// Servers that break the handshake end the account with the TLS error, long before the wait time.
TEST_F(CheckMailTls, BrokenHandshakesEndWithAClearErrorNotAWait)
{
    settings.WaitTime = 60;
    struct Case {
        const char* what;
        QString shown;
        std::function<void(QTcpSocket*)> play;
    };
    const Case cases[] = {
        {"a plain POP3 server on the SSL port", "The secure connection (TLS) could not be set up: ",
         [](QTcpSocket* s) { s->write("+OK POP3 server ready\r\n"); }},
        {"a server that hangs up in the handshake",
         "The server closed the connection during the secure (TLS) handshake",
         [](QTcpSocket* s) { QObject::connect(s, &QIODevice::readyRead, s, [s] { s->disconnectFromHost(); }); }},
    };
    for (const Case& c : cases) {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket* s = server.nextPendingConnection())
                c.play(s);
        });
        cMailSettings one;
        one.WaitTime = 60;
        mailtest::addAccount(one, "localhost", server.serverPort(), "joe", "secret", Pop3Security::SslTls);
        prompt().expect(QuestionKind::SystemMessageBox, c.shown, platform::IDOK);
        prompt().expect(QuestionKind::Modal, "POP3 Server Connection", 0);
        QElapsedTimer took;
        took.start();
        EXPECT_TRUE(mailtest::runCheck(list, one)) << c.what;
        EXPECT_TRUE(prompt().allAnswered()) << c.what;
        // Not ended by the wait time of 60 seconds.
        EXPECT_LT(took.elapsed(), 50000) << c.what;
        prompt().clear();
    }
}

// A server that takes the connection and never answers the handshake: the wait time ends it.
TEST_F(CheckMailTls, AServerSilentInTheHandshakeEndsAtTheWaitTime)
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    QList<QTcpSocket*> held;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] { held << server.nextPendingConnection(); });
    settings.WaitTime = 2;
    mailtest::addAccount(settings, "localhost", server.serverPort(), "joe", "secret", Pop3Security::SslTls);
    // Nothing was sent: the account is offered again through the login window; cancelled.
    prompt().expect(QuestionKind::Modal, "POP3 Server Connection", 0);
    EXPECT_TRUE(mailtest::runCheck(list, settings));
    EXPECT_TRUE(prompt().allAnswered());
    EXPECT_EQ(held.size(), 1);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(CheckMailTls, AnStlsAccountStopsWhereTheServerOffersNoStls)
{
    ScriptedPop3Server server(mailbox(false));
    mailtest::addAccount(settings, "127.0.0.1", server.port(), "joe", "secret", Pop3Security::Stls);
    prompt().expect(QuestionKind::SystemMessageBox,
                    "The server '127.0.0.1' does not offer STLS.\r\nThe user name and password were not sent.", platform::IDOK);
    prompt().expect(QuestionKind::MessageBox, "Last command was 'CAPA'", 1);
    EXPECT_TRUE(mailtest::runCheck(list, settings));
    EXPECT_TRUE(prompt().allAnswered());
    EXPECT_EQ(server.received(), QStringList{"CAPA"});
}

// An account checked in clear notes that its server offers STLS, for the account window to tell.
TEST_F(CheckMailTls, APlainAccountNotesThatItsServerOffersStls)
{
    ScriptedPop3Server server(mailbox(true));
    mailtest::addAccount(settings, "127.0.0.1", server.port(), "joe", "secret");
    EXPECT_EQ(settings.Account(1).HintKind(), StlsHint::Unknown);
    EXPECT_TRUE(mailtest::runCheck(list, settings));
    EXPECT_EQ(server.received().mid(0, 3), (QStringList{"CAPA", "USER joe", "PASS secret"}));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(settings.Account(1).HintKind(), StlsHint::Offered);
    EXPECT_EQ(settings.Account(1).SecurityKind(), Pop3Security::None);
}

} // namespace
