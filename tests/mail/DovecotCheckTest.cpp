// The whole check against Dovecot on loopback: several accounts, TOP with the configured lines,
// spam marked and deleted on the server, a wrong password and the retry question.
#include "mail/engine/cMailList.h"
#include "mail/engine/cMailSettings.h"
#include "mail/engine/cPop3Session.h"
#include "mail/fCheckMail.h"
#include "mail/fListMail.h"

#include "common/mmEncrypt.h"
#include "tests/mail/DovecotServer.h"
#include "tests/mail/MailTestSupport.h"
#include "platform/prompt/SystemMessageBox.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestEnvironment.h"

#include <QPushButton>
#include <QTcpSocket>

#include <gtest/gtest.h>

using platform::QuestionKind;
using duopane::test::prompt;

namespace {

// Each test gets a fresh server with users joe and ann under the test root, along with empty
// settings and an empty list; messages are added before start().
class Dovecot : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = std::make_unique<DovecotServer>(duopane::test::testRoot() + "/dovecot");
        server->addUser("joe", "joespass");
        server->addUser("ann", "annspass");
    }

    // Reports the server's own error text if it does not start.
    void start() { ASSERT_TRUE(server->start()) << server->error().toStdString(); }

    std::unique_ptr<DovecotServer> server;
    cMailSettings settings;
    cMailList list;
};

TEST_F(Dovecot, ChecksEveryAccountWithTheConfiguredLines)
{
    // Four body lines against DownLines 2, so only the first two lines are expected in
    // MessageBody.
    const QByteArray longBody = "one\r\ntwo\r\nthree\r\nfour\r\n";
    for (int i = 1; i <= 3; ++i)
        server->addMessage("joe", mailtest::mail("friend@example.org", QString("joe %1").arg(i), QString("j%1@example.org").arg(i), longBody));
    // The sender name and the subject are encoded words, and the expected decoded text is checked
    // below.
    server->addMessage("ann", mailtest::mail("=?ISO-8859-1?Q?Ren=E9?= <rene@example.fr>", "=?UTF-8?B?w4RyZ2VybGljaA==?=", ""));
    start();
    // DownLines is the number of body lines requested with TOP.
    settings.DownLines = 2;
    mailtest::addAccount(settings, "127.0.0.1", server->port(), "joe", "joespass");
    mailtest::addAccount(settings, "localhost", server->port(), "ann", "annspass");
    EXPECT_TRUE(mailtest::runCheck(list, settings));
    ASSERT_EQ(list.Count(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list.Items()[i]->Server, "127.0.0.1");
        // Index is the message's number on the server, which is 1-based.
        EXPECT_EQ(list.Items()[i]->Index, i + 1);
        // The subject carries a trailing space, because each decoded piece ends with one.
        EXPECT_EQ(list.Items()[i]->Subject, QString("joe %1 ").arg(i + 1));
        EXPECT_EQ(list.Items()[i]->MessageBody.toStdString(), "one\r\ntwo\r\n");
    }
    const auto ann = list.Items()[3];
    EXPECT_EQ(ann->Server, "localhost");
    EXPECT_EQ(ann->From.toStdString(), "René <rene@example.fr>");
    EXPECT_EQ(ann->Subject.toStdString(), "Ärgerlich ");
    EXPECT_TRUE(prompt().allAnswered());

    // A second check finds the same messages and keeps their marks.
    list.Items()[0]->Read = true;
    // Found again, the same four messages are not added twice, and the Read mark set on row 0
    // survives.
    EXPECT_TRUE(mailtest::runCheck(list, settings));
    EXPECT_EQ(list.Count(), 4);
    EXPECT_TRUE(list.Items()[0]->Read);
}

TEST_F(Dovecot, DeleteSpamRemovesExactlyTheMarkedMessagesOnTheServer)
{
    server->addMessage("joe", mailtest::mail("Prize Desk <winner@junk.example>", "You won", "s1@junk.example"));
    server->addMessage("joe", mailtest::mail("colleague@example.com", "Minutes", "k1@example.com"));
    server->addMessage("joe", mailtest::mail("stranger@example.net", "Re: iloveyou", "s2@example.net"));
    server->addMessage("joe", mailtest::mail("boss@example.com", "Plan", ""));
    start();
    mailtest::addAccount(settings, "127.0.0.1", server->port(), "joe", "joespass");
    // The keyword is in capitals and the sender in lower case, yet the sender still matches;
    // "ILOVEYOU" likewise matches "Re: iloveyou".
    settings.SpamSender = {"@JUNK.example"};
    settings.SpamSubject = {"ILOVEYOU"};
    ASSERT_TRUE(mailtest::runCheck(list, settings));
    ASSERT_EQ(list.Count(), 4);

    fCheckMail check(list, settings);
    fListMail window(list, settings, check);
    EXPECT_EQ(window.windowTitle().toStdString(), "4 MAILS (3 NEW MAILS, 2 SPAM MAILS)");
    // Asked first, with the count; "No" leaves the server as it was.
    prompt().expect(QuestionKind::SystemMessageBox, "Delete 2 messages marked SPAM from the server?", platform::IDNO);
    window.findChild<QPushButton*>("cmdMail_1")->click();
    EXPECT_TRUE(prompt().allAnswered());
    EXPECT_EQ(server->messageCount("joe"), 4);
    EXPECT_EQ(list.Count(), 4);
    prompt().expect(QuestionKind::SystemMessageBox, "Delete 2 messages marked SPAM from the server?", platform::IDYES);
    // The deletion runs in a modal "POP3 Mail" window, which mailtest::runWindow drives to its
    // end.
    prompt().expect(QuestionKind::Modal, "POP3 Mail", mailtest::runWindow);
    window.findChild<QPushButton*>("cmdMail_1")->click();
    EXPECT_TRUE(prompt().allAnswered());
    // Trace: the messages numbered 1 and 3 are spam; after deletion the server keeps 2, and the
    // list renumbers "Minutes" from 2 to 1 and "Plan" from 4 to 2.
    EXPECT_EQ(server->messageCount("joe"), 2);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items()[0]->Subject.toStdString(), "Minutes ");
    EXPECT_EQ(list.Items()[0]->Index, 1);
    EXPECT_EQ(list.Items()[1]->Subject.toStdString(), "Plan ");
    EXPECT_EQ(list.Items()[1]->Index, 2);
    // With no spam left, the delete-spam button is disabled.
    EXPECT_FALSE(window.findChild<QPushButton*>("cmdMail_1")->isEnabled());
}

// Two messages with one Message-ID, and two with identical header blocks, are four rows; the
// spam of each pair is deleted on the server and the other kept.
TEST_F(Dovecot, MessagesSharingAKeyAreRowsOfTheirOwnAndOnlyTheMarkedAreDeleted)
{
    // The first two messages share a Message-ID; the last two have identical headers and no ID,
    // and differ only in their bodies.
    server->addMessage("joe", mailtest::mail("colleague@example.com", "Minutes", "same@example.com", "notes\r\n"));
    server->addMessage("joe", mailtest::mail("Prize Desk <winner@junk.example>", "You won", "same@example.com", "claim\r\n"));
    server->addMessage("joe", mailtest::mail("boss@example.com", "Plan", "", "keep me\r\n"));
    server->addMessage("joe", mailtest::mail("boss@example.com", "Plan", "", "delete me\r\n"));
    start();
    mailtest::addAccount(settings, "127.0.0.1", server->port(), "joe", "joespass");
    settings.SpamSender = {"@junk.example"};
    ASSERT_TRUE(mailtest::runCheck(list, settings));
    ASSERT_EQ(list.Count(), 4);
    const char* bodies[] = {"notes\r\n", "claim\r\n", "keep me\r\n", "delete me\r\n"};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(list.Items()[row]->Index, row + 1);
        EXPECT_EQ(list.Items()[row]->MessageBody.toStdString(), bodies[row]);
    }

    // The sender rule marks row 1 and the callback marks row 3 by hand before deletion, so each
    // pair loses exactly one message.
    mailtest::deleteSpam(list, settings, [this] { list.Items()[3]->Spam = true; }); // marked by the user
    EXPECT_TRUE(prompt().allAnswered());
    const QList<QByteArray> left = server->messages("joe");
    ASSERT_EQ(left.size(), 2);
    EXPECT_TRUE(left[0].endsWith("notes\r\n"));
    EXPECT_TRUE(left[1].endsWith("keep me\r\n"));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items()[0]->MessageBody.toStdString(), "notes\r\n");
    EXPECT_EQ(list.Items()[1]->MessageBody.toStdString(), "keep me\r\n");
}

// Two accounts on one server: the spam of the second account is deleted in its own mailbox, not
// by its number in the first account's.
TEST_F(Dovecot, DeletionStaysInTheAccountOfTheMarkedMessage)
{
    // Both mailboxes have messages numbered 1 and 2; joe's spam is number 2, so deleting number 2
    // in ann's mailbox would remove "ann two" instead.
    server->addMessage("ann", mailtest::mail("friend@example.org", "for ann", "a1@example.org", "ann one\r\n"));
    server->addMessage("ann", mailtest::mail("friend@example.org", "also for ann", "a2@example.org", "ann two\r\n"));
    server->addMessage("joe", mailtest::mail("colleague@example.com", "for joe", "j1@example.com", "joe one\r\n"));
    server->addMessage("joe", mailtest::mail("Prize Desk <winner@junk.example>", "You won", "j2@junk.example"));
    start();
    mailtest::addAccount(settings, "127.0.0.1", server->port(), "ann", "annspass");
    mailtest::addAccount(settings, "127.0.0.1", server->port(), "joe", "joespass");
    settings.SpamSender = {"@junk.example"};
    ASSERT_TRUE(mailtest::runCheck(list, settings));
    ASSERT_EQ(list.Count(), 4);
    mailtest::deleteSpam(list, settings);
    EXPECT_TRUE(prompt().allAnswered());
    EXPECT_EQ(server->messages("ann").size(), 2);
    const QList<QByteArray> joes = server->messages("joe");
    ASSERT_EQ(joes.size(), 1);
    EXPECT_TRUE(joes[0].endsWith("joe one\r\n"));
    EXPECT_EQ(list.Count(), 3);
}

// Another mail program's POP3 session deletes message number `number` and quits.
void deleteWithAnotherProgram(quint16 port, const QByteArray& user, const QByteArray& password, int number)
{
    // Speaks POP3 directly over a socket with no mail engine involved.
    QTcpSocket pop;
    pop.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(pop.waitForConnected(30000));
    const QByteArrayList commands{"USER " + user, "PASS " + password, "DELE " + QByteArray::number(number), "QUIT"};
    // Runs one more time than there are commands: the first line read is the greeting, and each
    // later one answers the command sent before it. Trace: i=0 reads the greeting and sends USER,
    // and so on until i=4 reads the reply to QUIT and sends nothing.
    for (qsizetype i = 0; i <= commands.size(); ++i) {
        // Waits until a whole reply line has arrived, giving each wait up to 30 seconds.
        while (!pop.canReadLine())
            ASSERT_TRUE(pop.waitForReadyRead(30000));
        // Every line must start with "+OK"; i tells which reply failed.
        ASSERT_TRUE(pop.readLine().startsWith("+OK")) << i;
        if (i < commands.size())
            pop.write(commands[i] + "\r\n");
    }
}

// The user reads the list while another program deletes the first message: every number after
// it shifts by one. "&Delete SPAM" still deletes the marked spam and nothing else.
TEST_F(Dovecot, DeleteSpamAfterAnotherProgramDeletedMailDeletesTheMarkedMessage)
{
    server->addMessage("joe", mailtest::mail("friend@example.org", "read elsewhere", "f1@example.org", "first\r\n"));
    server->addMessage("joe", mailtest::mail("colleague@example.com", "Minutes", "k1@example.com", "keep\r\n"));
    server->addMessage("joe", mailtest::mail("Prize Desk <winner@junk.example>", "You won", "s1@junk.example", "spam\r\n"));
    server->addMessage("joe", mailtest::mail("boss@example.com", "Plan", "b1@example.com", "keep too\r\n"));
    start();
    mailtest::addAccount(settings, "127.0.0.1", server->port(), "joe", "joespass");
    settings.SpamSender = {"@junk.example"};
    ASSERT_TRUE(mailtest::runCheck(list, settings));
    ASSERT_EQ(list.Count(), 4);
    // After this the spam, stored in the list as number 3, is number 2 on the server, while the
    // list still holds numbers 1 to 4.
    deleteWithAnotherProgram(server->port(), "joe", "joespass", 1);
    ASSERT_EQ(server->messageCount("joe"), 3);

    mailtest::deleteSpam(list, settings);
    EXPECT_TRUE(prompt().allAnswered());
    const QList<QByteArray> left = server->messages("joe");
    ASSERT_EQ(left.size(), 2);
    EXPECT_TRUE(left[0].endsWith("keep\r\n"));
    EXPECT_TRUE(left[1].endsWith("keep too\r\n"));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items()[0]->MessageBody.toStdString(), "keep\r\n");
    // The list is expected to match the server's new numbering, with "keep too" as number 2.
    EXPECT_EQ(list.Items()[1]->Index, 2);
}

// A message of header lines alone, and one whose header is far longer than what a message may
// keep: the list shows their fields and the spam rule finds the spam.
TEST_F(Dovecot, HeaderOnlyAndOverlongHeadersShowTheirFields)
{
    // A message made of header lines only, with no blank line and no body.
    server->addMessage("joe", "From: robot@example.com\r\nTo: joe@example.com\r\nSubject: header only\r\n"
                              "Date: Tue, 05 Mar 2002 21:10:05 +0900\r\n");
    QByteArray flood;
    // Received lines are added until the header is at least four times KeptPerMessage bytes, so
    // From, Subject and Message-ID arrive only after the part that is kept.
    for (int hop = 0; flood.size() < 4 * cPop3Session::KeptPerMessage; ++hop)
        flood += "Received: from relay" + QByteArray::number(hop) + ".junk.example by mx.example.com\r\n";
    server->addMessage("joe", flood + mailtest::mail("Prize Desk <winner@junk.example>", "You won", "flood@junk.example"));
    start();
    mailtest::addAccount(settings, "127.0.0.1", server->port(), "joe", "joespass");
    settings.SpamSender = {"@junk.example"};
    ASSERT_TRUE(mailtest::runCheck(list, settings));
    ASSERT_EQ(list.Count(), 2);
    const auto headerOnly = list.Items()[0];
    EXPECT_EQ(headerOnly->From.toStdString(), "robot@example.com");
    EXPECT_EQ(headerOnly->MessageTo.toStdString(), "joe@example.com ");
    EXPECT_EQ(headerOnly->Subject.toStdString(), "header only ");
    // The date is expected as the clock time written in the header, 21:10:05.
    EXPECT_EQ(headerOnly->SentAt, QDateTime(QDate(2002, 3, 5), QTime(21, 10, 5)));
    const auto flooded = list.Items()[1];
    // The message is expected to be marked Truncated, yet its fields and its spam sender are still
    // found.
    EXPECT_TRUE(flooded->Truncated);
    EXPECT_EQ(flooded->From.toStdString(), "Prize Desk <winner@junk.example>");
    EXPECT_EQ(flooded->Subject.toStdString(), "You won ");
    EXPECT_EQ(flooded->MessageID.toStdString(), "<flood@junk.example>");

    fCheckMail check(list, settings);
    fListMail window(list, settings, check);
    EXPECT_EQ(window.windowTitle().toStdString(), "2 MAILS (1 NEW MAILS, 1 SPAM MAILS)");
}

// Encoded words that split a character, a zone written against the time and a Base64 text
// with a signature after its padding, as real mail programs send them.
TEST_F(Dovecot, SplitWordsGluedZonesAndPaddedBase64AreRead)
{
    // The subject is split into two encoded words, the Date has its zone written straight after a
    // time without seconds, and the Base64 body is followed by a signature after its padding.
    server->addMessage("joe", "From: =?UTF-8?B?SsO8cmc=?= <j@example.de>\r\nSubject: =?UTF-8?B?R3LD?= =?UTF-8?B?vMOfZQ==?=\r\n"
                              "Date: Thu, 01 Jan 2004 00:01+0000\r\nMessage-ID: <g1@example.de>\r\n"
                              "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n"
                              "R3LDvMOfZSBhdXMgS8O2bG4=\r\n-- \r\nsent from my phone\r\n");
    start();
    mailtest::addAccount(settings, "127.0.0.1", server->port(), "joe", "joespass");
    ASSERT_TRUE(mailtest::runCheck(list, settings));
    ASSERT_EQ(list.Count(), 1);
    const auto m = list.Items()[0];
    EXPECT_EQ(m->From.toStdString(), "Jürg <j@example.de>");
    EXPECT_EQ(m->Subject.toStdString(), "Grüße ");
    EXPECT_EQ(m->SentAt, QDateTime(QDate(2004, 1, 1), QTime(0, 1)));
    // Only the decoded Base64 text is expected as the body; the signature lines are not kept.
    EXPECT_EQ(m->MessageBody.toStdString(), "Grüße aus Köln\r\n");
}

TEST_F(Dovecot, AWrongPasswordIsAskedAgainAndKeptWhenSaved)
{
    server->addMessage("joe", mailtest::mail("a@example.com", "welcome", "w1@example.com"));
    start();
    mailtest::addAccount(settings, "127.0.0.1", server->port(), "joe", "wrong");
    // The error names the failed command with the password masked; in this script, answering 0
    // leads on to the login window.
    prompt().expect(QuestionKind::MessageBox, "Last command was 'PASS *****'", 0);
    prompt().expect(QuestionKind::Modal, "POP3 Server Connection",
                    [](const platform::Question& q) { return mailtest::typePassword(q, "joespass", true); });
    EXPECT_TRUE(mailtest::runCheck(list, settings));
    EXPECT_TRUE(prompt().allAnswered());
    EXPECT_EQ(list.Count(), 1);
    // The password typed into the login window replaces the wrong one, stored scrambled, and
    // SavePassword becomes "1".
    EXPECT_EQ(mmEncrypt::UnscramblePassword(settings.Account(1).Password), "joespass");
    EXPECT_EQ(settings.Account(1).SavePassword, "1");
}

TEST_F(Dovecot, AnUnsavedPasswordServesThisRunOnly)
{
    server->addMessage("joe", mailtest::mail("a@example.com", "welcome", "w1@example.com"));
    start();
    // Added with an empty password and "0", so the check has to ask for the password through the
    // login window.
    settings.Accounts.Add(MailAccount{"joe", "127.0.0.1", "joe", "", QString::number(server->port()), "0"}.Record());
    prompt().expect(QuestionKind::Modal, "POP3 Server Connection",
                    [](const platform::Question& q) { return mailtest::typePassword(q, "joespass", false); });
    EXPECT_TRUE(mailtest::runCheck(list, settings));
    EXPECT_EQ(list.Count(), 1);
    // A password typed without saving is not written to settings.
    EXPECT_EQ(settings.Account(1).Password, "");
    // The next check asks again.
    prompt().expect(QuestionKind::Modal, "POP3 Server Connection", -1);
    mailtest::runCheck(list, settings);
    EXPECT_TRUE(prompt().allAnswered());
}

TEST_F(Dovecot, ADeclinedRetrySkipsOnlyThatAccount)
{
    server->addMessage("ann", mailtest::mail("a@example.com", "for ann", "a1@example.com"));
    start();
    mailtest::addAccount(settings, "127.0.0.1", server->port(), "joe", "wrong");
    mailtest::addAccount(settings, "localhost", server->port(), "ann", "annspass");
    // Answering 1 declines the retry for joe's account; ann's account is still checked, and
    // runCheck still returns true.
    prompt().expect(QuestionKind::MessageBox, "Checking mail is failed on '127.0.0.1'", 1);
    EXPECT_TRUE(mailtest::runCheck(list, settings));
    EXPECT_TRUE(prompt().allAnswered());
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items()[0]->Subject.toStdString(), "for ann ");
}

} // namespace
