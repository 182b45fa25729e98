// The whole check against Dovecot requiring TLS: an account on the SSL port and one by STLS on
// the plain port, spam deleted over TLS, and accounts kept from before that still check in clear.
#include "mail/engine/cMailList.h"
#include "mail/engine/cMailSettings.h"
#include "mail/fCheckMail.h"

#include "common/mmEncrypt.h"
#include "platform/net/CertificateTrust.h"
#include "tests/mail/DovecotServer.h"
#include "tests/mail/MailTestSupport.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestCertificates.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using duopane::test::prompt;
using duopane::test::TestCertificates;
using platform::QuestionKind;

namespace {

class DovecotTls : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto& identity = TestCertificates::Shared().Identity("dovecot");
        ASSERT_FALSE(identity.isNull()) << TestCertificates::Shared().error().toStdString();
        QFile::remove(platform::CertificateTrust::FilePath());
        server = std::make_unique<DovecotServer>(duopane::test::testRoot() + "/dovecot-tls");
        server->requireTls(identity.CertificateFile, identity.KeyFile);
        server->addUser("joe", "joespass");
        server->addMessage("joe", mailtest::mail("Prize Desk <winner@junk.example>", "You won", "s1@junk.example"));
        server->addMessage("joe", mailtest::mail("colleague@example.com", "Minutes", "k1@example.com", "notes\r\n"));
        server->addMessage("joe", mailtest::mail("stranger@example.net", "Re: iloveyou", "s2@example.net"));
        ASSERT_TRUE(server->start()) << server->error().toStdString();
    }

    std::unique_ptr<DovecotServer> server;
    cMailSettings settings;
    cMailList list;
};

TEST_F(DovecotTls, ChecksAnAccountOnTheSslPortAndOneByStls)
{
    // Two accounts of one mailbox, the two ways; the private authority vouches for "localhost".
    mailtest::addAccount(settings, "localhost", server->tlsPort(), "joe", "joespass", Pop3Security::SslTls);
    EXPECT_TRUE(mailtest::runCheck(list, settings));
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Items()[1]->MessageBody.toStdString(), "notes\r\n");

    cMailSettings byStls;
    cMailList stlsList;
    mailtest::addAccount(byStls, "localhost", server->port(), "joe", "joespass", Pop3Security::Stls);
    EXPECT_TRUE(mailtest::runCheck(stlsList, byStls));
    ASSERT_EQ(stlsList.Count(), 3);
    EXPECT_EQ(stlsList.Items()[2]->Subject.toStdString(), "Re: iloveyou ");
    EXPECT_TRUE(prompt().allAnswered());
    EXPECT_EQ(server->messageCount("joe"), 3);
}

TEST_F(DovecotTls, DeleteSpamOverTlsLeavesTheRestOnTheServer)
{
    mailtest::addAccount(settings, "localhost", server->tlsPort(), "joe", "joespass", Pop3Security::SslTls);
    settings.SpamSender = {"@junk.example"};
    settings.SpamSubject = {"ILOVEYOU"};
    ASSERT_TRUE(mailtest::runCheck(list, settings));
    ASSERT_EQ(list.Count(), 3);
    mailtest::deleteSpam(list, settings);
    EXPECT_TRUE(prompt().allAnswered());
    const QList<QByteArray> left = server->messages("joe");
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left[0].endsWith("notes\r\n"));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items()[0]->Subject.toStdString(), "Minutes ");
}

// An account without security is refused by a server that wants TLS; it learns that STLS is there.
TEST_F(DovecotTls, APlainAccountIsRefusedAndLearnsOfStls)
{
    mailtest::addAccount(settings, "127.0.0.2", server->port(), "joe", "joespass");
    prompt().expect(QuestionKind::MessageBox, "Checking mail is failed on '127.0.0.2'", 1);
    EXPECT_TRUE(mailtest::runCheck(list, settings));
    EXPECT_TRUE(prompt().allAnswered());
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(settings.Account(1).HintKind(), StlsHint::Offered);
    EXPECT_EQ(settings.Account(1).SecurityKind(), Pop3Security::None);
}

// An account as the version before the security choice stored it (a hive of that version) loads
// without security, and checks in clear against a server that allows it.
TEST(DovecotOldAccount, AnAccountStoredBeforeChecksPlainAsItDid)
{
    DovecotServer plain(duopane::test::testRoot() + "/dovecot-plain");
    plain.addUser("joe", "joespass");
    plain.addMessage("joe", mailtest::mail("friend@example.org", "still plain", "p1@example.org"));
    ASSERT_TRUE(plain.start()) << plain.error().toStdString();

    QFile fixture(duopane::test::sourceDir() + "/tests/mail/fixtures/pop3-account-before-tls.reg");
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    QByteArray hive = fixture.readAll();
    hive.replace("@PORT@", QByteArray::number(plain.port(), 16).rightJustified(8, '0'));
    // A scrambled password may hold any character: written as the hive writes such texts.
    hive.replace("\"@PASSWORD@\"", "hex(1):" + (mmEncrypt::ScramblePassword("joespass").toUtf8() + '\0').toHex(','));
    const QString hives = qEnvironmentVariable("DUOPANE_HIVE_DIR");
    QDir().mkpath(hives);
    ASSERT_TRUE(duopane::test::writeFile(hives + "/user.reg", hive));

    cMailSettings settings;
    settings.Load();
    ASSERT_EQ(settings.AccountCount(), 1);
    const MailAccount account = settings.Account(1);
    EXPECT_EQ(account.Name, "Home");
    EXPECT_EQ(account.SecurityKind(), Pop3Security::None);
    EXPECT_EQ(account.PortNumber(), plain.port());
    cMailList list;
    EXPECT_TRUE(mailtest::runCheck(list, settings));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items()[0]->Subject.toStdString(), "still plain ");
    EXPECT_TRUE(prompt().allAnswered());

    // Saved again, it stays without security.
    settings.Save();
    cMailSettings again;
    again.Load();
    EXPECT_EQ(again.Account(1).SecurityKind(), Pop3Security::None);
}

} // namespace
