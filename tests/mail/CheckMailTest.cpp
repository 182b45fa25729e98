// The checking window over a real socket against a scripted server: the replies real servers
// do not send, timing out, and the buttons.
#include "mail/fCheckMail.h"
#include "mail/fListMail.h"

#include "tests/mail/MailTestSupport.h"
#include "tests/mail/ScriptedPop3Server.h"
#include "platform/prompt/SystemMessageBox.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/WaitUntil.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QApplication>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

using platform::QuestionKind;
using duopane::test::prompt;

namespace {

// A mailbox whose TOP responses come in pieces of the given size; a server without unique ids
// refuses UIDL.
ScriptedPop3Server::Script mailbox(QList<QByteArray> messages, int pieceSize = 1 << 20, QByteArray passReply = "+OK\r\n",
                                   bool offersUidl = true)
{
    return [=](const QByteArray& c) -> QByteArrayList {
        if (c.startsWith("PASS"))
            return {passReply};
        if (c == "STAT")
            return {"+OK " + QByteArray::number(messages.size()) + " 0\r\n"};
        if (c == "CAPA")
            return ScriptedPop3Server::pieces("+OK\r\nTOP\r\nUIDL\r\nPIPELINING\r\n.\r\n", pieceSize);
        if (c == "UIDL") {
            QByteArray listing = offersUidl ? "+OK\r\n" : "-ERR not supported\r\n";
            for (qsizetype n = 1; offersUidl && n <= messages.size(); ++n)
                listing += QByteArray::number(n) + " uid-" + QByteArray::number(n) + "\r\n";
            return ScriptedPop3Server::pieces(listing + (offersUidl ? ".\r\n" : ""), pieceSize);
        }
        if (c.startsWith("TOP ")) {
            const int n = c.split(' ').value(1).toInt();
            return ScriptedPop3Server::pieces("+OK top follows\r\n" + messages.value(n - 1) + ".\r\n", pieceSize);
        }
        if (c == "QUIT")
            return {"+OK bye\r\n"};
        return {"+OK\r\n"};
    };
}

// A server that takes every command and, as the oldest do, knows no CAPA.
QByteArray acceptsAll(const QByteArray& c)
{
    return c == "CAPA" ? "-ERR unknown command\r\n" : "+OK\r\n";
}

// Answers everything but STAT, so the check waits on this server.
QByteArrayList silentAtStat(const QByteArray& c)
{
    return c == "STAT" ? QByteArrayList{} : QByteArrayList{acceptsAll(c)};
}

TEST(CheckMail, AnEmptyMailboxEndsWithQuitAndAddsNothing)
{
    ScriptedPop3Server server(mailbox({}));
    cMailSettings settings;
    cMailList list;
    mailtest::addAccount(settings, "127.0.0.1", server.port(), "joe", "secret");
    EXPECT_TRUE(mailtest::runCheck(list, settings));
    EXPECT_EQ(server.received(), (QStringList{"CAPA", "USER joe", "PASS secret", "STAT", "QUIT"}));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(prompt().allAnswered());
}

TEST(CheckMail, TopResponsesInManyChunksAreJoinedAndUnstuffed)
{
    const QByteArray stuffed = mailtest::mail("a@example.com", "dots", "d1@example.com", "..hidden\r\n..\r\nend\r\n");
    for (int piece : {1, 3, 16}) {
        ScriptedPop3Server server(mailbox({stuffed, mailtest::mail("b@example.com", "second", "d2@example.com")}, piece));
        cMailSettings settings;
        settings.DownLines = 7;
        cMailList list;
        mailtest::addAccount(settings, "127.0.0.1", server.port(), "joe", "secret");
        EXPECT_TRUE(mailtest::runCheck(list, settings));
        EXPECT_EQ(server.received().mid(4), (QStringList{"CAPA", "UIDL", "TOP 1 7", "TOP 2 7", "QUIT"})) << piece;
        ASSERT_EQ(list.Count(), 2) << piece;
        EXPECT_EQ(list.Items()[0]->MessageBody.toStdString(), ".hidden\r\n.\r\nend\r\n");
        EXPECT_EQ(list.Items()[1]->Subject.toStdString(), "second ");
        EXPECT_EQ(list.Items()[1]->Index, 2);
    }
}

// The spam and the message it copied the Message-ID of are two rows; "&Delete SPAM" deletes
// the spam alone, with or without unique ids.
TEST(CheckMail, DeleteSpamDeletesExactlyTheMarkedRow)
{
    const QList<QByteArray> box{mailtest::mail("colleague@example.com", "Minutes", "same@example.com", "notes\r\n"),
                                mailtest::mail("Prize <winner@junk.example>", "You won", "same@example.com", "claim\r\n")};
    for (const bool offersUidl : {true, false}) {
        ScriptedPop3Server server(mailbox(box, 5, "+OK\r\n", offersUidl));
        cMailSettings settings;
        settings.SpamSender = {"@junk.example"};
        cMailList list;
        mailtest::addAccount(settings, "127.0.0.1", server.port(), "joe", "secret");
        ASSERT_TRUE(mailtest::runCheck(list, settings));
        ASSERT_EQ(list.Count(), 2) << offersUidl;
        EXPECT_EQ(list.Items()[0]->MessageBody.toStdString(), "notes\r\n");
        EXPECT_EQ(list.Items()[1]->MessageBody.toStdString(), "claim\r\n");

        EXPECT_EQ(mailtest::deleteSpam(list, settings).toStdString(), "2 MAILS (1 NEW MAILS, 1 SPAM MAILS)");
        EXPECT_TRUE(prompt().allAnswered());
        const QStringList deletions = server.received().filter(QRegularExpression("^DELE "));
        EXPECT_EQ(deletions, QStringList{"DELE 2"}) << offersUidl;
    }
}

// Joe's account on the server, checked once, with mail from junk.example taken as spam.
void checkWithJunkAsSpam(const ScriptedPop3Server& server, cMailSettings& settings, cMailList& list)
{
    settings.SpamSender = {"@junk.example"};
    mailtest::addAccount(settings, "127.0.0.1", server.port(), "joe", "secret");
    ASSERT_TRUE(mailtest::runCheck(list, settings));
}

// A delete mark left on a row by a deletion that failed, on a message the user has since set
// ordinary: "&Delete SPAM" deletes what is spam now, and nothing else.
TEST(CheckMail, DeleteSpamDeletesOnlyWhatIsSpamNow)
{
    const QList<QByteArray> box{mailtest::mail("friend@example.org", "hello", "f1@example.org"),
                                mailtest::mail("Prize <winner@junk.example>", "You won", "s1@junk.example")};
    ScriptedPop3Server server(mailbox(box));
    cMailSettings settings;
    cMailList list;
    checkWithJunkAsSpam(server, settings, list);
    ASSERT_EQ(list.Count(), 2);
    mailtest::deleteSpam(list, settings, [&list] { list.Items()[0]->Delete = true; });
    EXPECT_TRUE(prompt().allAnswered());
    EXPECT_EQ(server.received().filter(QRegularExpression("^DELE ")).join(',').toStdString(), "DELE 2");
}

TEST(CheckMail, ARefusedPasswordAsksToRetryWithTheMaskedCommand)
{
    ScriptedPop3Server server(mailbox({}, 1 << 20, "-ERR [AUTH] Authentication failed.\r\n"));
    cMailSettings settings;
    cMailList list;
    mailtest::addAccount(settings, "127.0.0.1", server.port(), "joe", "abcde");
    prompt().expect(QuestionKind::MessageBox, "Last command was 'PASS *****'.", 1);
    EXPECT_TRUE(mailtest::runCheck(list, settings));
    EXPECT_TRUE(prompt().allAnswered());
    ASSERT_EQ(prompt().asked().size(), 1);
    EXPECT_EQ(prompt().asked()[0].text.toStdString(),
              "Checking mail is failed on '127.0.0.1'.\r\nLast command was 'PASS *****'.\r\nTry again ? \r\n");
    EXPECT_EQ(prompt().asked()[0].buttons.mid(0, 2), (QStringList{"&Yes", "&No"}));
}

TEST(CheckMail, OtherRefusalsAreShownBeforeTheRetryQuestion)
{
    ScriptedPop3Server server([](const QByteArray& c) -> QByteArrayList {
        return {c == "STAT" ? QByteArray("-ERR mailbox is locked\r\n") : acceptsAll(c)};
    });
    cMailSettings settings;
    cMailList list;
    mailtest::addAccount(settings, "127.0.0.1", server.port(), "joe", "secret");
    prompt().expect(QuestionKind::SystemMessageBox, "POP3 Error: -ERR mailbox is locked", platform::IDOK);
    prompt().expect(QuestionKind::MessageBox, "Last command was 'STAT'", 1);
    mailtest::runCheck(list, settings);
    EXPECT_TRUE(prompt().allAnswered());
    EXPECT_EQ(prompt().asked().value(0).title.toStdString(), "127.0.0.1");
}

TEST(CheckMail, ASilentServerTimesOutIntoTheRetryQuestion)
{
    ScriptedPop3Server server(silentAtStat);
    cMailSettings settings;
    settings.WaitTime = 1;
    cMailList list;
    mailtest::addAccount(settings, "127.0.0.1", server.port(), "joe", "secret");
    prompt().expect(QuestionKind::MessageBox, "Last command was 'STAT'", 0);
    prompt().expect(QuestionKind::Modal, "POP3 Server Connection",
                    [](const platform::Question& q) { return mailtest::typePassword(q, "secret", true); });
    prompt().expect(QuestionKind::MessageBox, "Last command was 'STAT'", 1);
    mailtest::runCheck(list, settings);
    EXPECT_TRUE(prompt().allAnswered());
    EXPECT_EQ(server.connections(), 2);
}

// The quiet server's account is checked first, the second server's after it.
void addQuietThenSecond(cMailSettings& settings, const ScriptedPop3Server& quiet, const ScriptedPop3Server& second)
{
    mailtest::addAccount(settings, "127.0.0.1", quiet.port(), "joe", "secret");
    mailtest::addAccount(settings, "localhost", second.port(), "ann", "secret");
}

// Presses a button of the checking window once the first server has gone quiet.
void pressWhenWaiting(const char* button)
{
    QTimer::singleShot(600, [button] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* check = qobject_cast<fCheckMail*>(w))
                check->findChild<QPushButton*>(button)->click();
        }
    });
}

// A marked row as an earlier check left it.
cMailList::Message markedRow(const QString& server, const QString& user, int index, const QByteArray& text)
{
    auto row = std::make_shared<cMessage>();
    row->CreateFromText(text);
    row->Server = server;
    row->User = user;
    row->Index = index;
    row->Uid = "uid-" + QString::number(index);
    row->Delete = true;
    return row;
}

// The first account's deletion fails and its retry is declined: its marked message must not be
// deleted on the second account's server, where the same number and unique id are another mail.
TEST(CheckMail, ADeclinedDeletionLeavesItsMessagesOutOfTheNextAccount)
{
    ScriptedPop3Server locked([](const QByteArray& c) -> QByteArrayList {
        return {c == "STAT" ? QByteArray("-ERR mailbox is locked\r\n") : acceptsAll(c)};
    });
    const QByteArray annsMail = mailtest::mail("friend@example.org", "for ann", "a1@example.org");
    const QByteArray annsSpam = mailtest::mail("winner@junk.example", "You won", "a2@junk.example");
    ScriptedPop3Server second(mailbox({annsMail, annsSpam}));
    cMailSettings settings;
    cMailList list;
    addQuietThenSecond(settings, locked, second);
    const cMailList::Message joes = markedRow("127.0.0.1", "joe", 1, mailtest::mail("x@example.com", "joe's", "j1@example.com"));
    list.Add(joes);
    list.Add(markedRow("localhost", "ann", 2, annsSpam));
    for (int phase = 0; phase < 2; ++phase) {
        prompt().expect(QuestionKind::SystemMessageBox, "POP3 Error: -ERR mailbox is locked", platform::IDOK);
        prompt().expect(QuestionKind::MessageBox, "Checking mail is failed on '127.0.0.1'", 1);
    }
    mailtest::runCheck(list, settings);
    EXPECT_TRUE(prompt().allAnswered());
    EXPECT_EQ(second.received().filter(QRegularExpression("^DELE ")).join(',').toStdString(), "DELE 2");
    EXPECT_TRUE(list.Items().contains(joes));
}

// Deletions take effect only at a QUIT the server confirms: a refused or unanswered QUIT is a
// failure, offered again through the retry question, and the marked row stays.
TEST(CheckMail, AnUnconfirmedQuitAfterDeletingIsAFailure)
{
    const QByteArray spam = mailtest::mail("winner@junk.example", "You won", "s1@junk.example");
    const QList<QByteArray> box{mailtest::mail("friend@example.org", "hello", "f1@example.org"), spam};
    const struct {
        QByteArray quitReply;
        const char* shown; // the error box, when one is shown
    } cases[] = {{"", nullptr}, {"-ERR some deleted messages not removed\r\n", "POP3 Error: -ERR some deleted"}};
    for (const auto& c : cases) {
        const auto serve = mailbox(box);
        ScriptedPop3Server server([&](const QByteArray& command) {
            return command == "QUIT" ? QByteArrayList{c.quitReply} : serve(command);
        });
        cMailSettings settings;
        settings.WaitTime = 1;
        cMailList list;
        mailtest::addAccount(settings, "127.0.0.1", server.port(), "joe", "secret");
        const cMailList::Message marked = markedRow("127.0.0.1", "joe", 2, spam);
        list.Add(marked);
        if (c.shown)
            prompt().expect(QuestionKind::SystemMessageBox, c.shown, platform::IDOK);
        prompt().expect(QuestionKind::MessageBox, "Last command was 'QUIT'", 1);
        if (c.shown) // the check's own QUIT is refused too, after the check is done
            prompt().expect(QuestionKind::SystemMessageBox, c.shown, platform::IDOK);
        mailtest::runCheck(list, settings);
        EXPECT_TRUE(prompt().allAnswered()) << c.quitReply.toStdString();
        EXPECT_EQ(server.received().filter(QRegularExpression("^DELE ")).join(',').toStdString(), "DELE 2");
        EXPECT_TRUE(list.Items().contains(marked));
        prompt().clear();
    }
}

// A server without unique ids: another program deleted the first message after the check, so
// the marked spam's number now holds the next mail. That mail is read again, not deleted, and
// the user is told the spam was left.
TEST(CheckMail, DeletingByNumberLeavesAMessageThatMovedAndSaysSo)
{
    auto box = std::make_shared<QList<QByteArray>>(QList<QByteArray>{
        mailtest::mail("friend@example.org", "read elsewhere", "f1@example.org"),
        mailtest::mail("Prize <winner@junk.example>", "You won", "s1@junk.example"),
        mailtest::mail("boss@example.com", "Plan", "b1@example.com")});
    ScriptedPop3Server server([box](const QByteArray& c) { return mailbox(*box, 7, "+OK\r\n", false)(c); });
    cMailSettings settings;
    cMailList list;
    checkWithJunkAsSpam(server, settings, list);
    ASSERT_EQ(list.Count(), 3);
    box->removeFirst();

    fCheckMail check(list, settings);
    fListMail window(list, settings, check);
    prompt().expect(QuestionKind::SystemMessageBox, "Delete 1 message marked SPAM from the server?", platform::IDYES);
    prompt().expect(QuestionKind::Modal, "POP3 Mail", mailtest::runWindow);
    prompt().expect(QuestionKind::SystemMessageBox, "1 marked mails were not deleted", platform::IDOK);
    window.findChild<QPushButton*>("cmdMail_1")->click();
    EXPECT_TRUE(prompt().allAnswered());
    EXPECT_TRUE(server.received().filter(QRegularExpression("^DELE ")).isEmpty());
    EXPECT_TRUE(server.received().contains("TOP 2 20"));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items()[0]->Index, 1);
    EXPECT_TRUE(list.Items()[0]->Spam);
}

TEST(CheckMail, NextAccountEndsTheAccountAndGoesOn)
{
    ScriptedPop3Server quiet(silentAtStat);
    ScriptedPop3Server second(mailbox({mailtest::mail("b@example.com", "after next", "n1@example.com")}));
    cMailSettings settings;
    cMailList list;
    addQuietThenSecond(settings, quiet, second);
    pressWhenWaiting("cmdNext");
    EXPECT_TRUE(mailtest::runCheck(list, settings));
    EXPECT_EQ(quiet.received().last(), "QUIT");
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items()[0]->Server, "localhost");
    EXPECT_TRUE(prompt().allAnswered());
}

// The run goes on from the window's own event loop: whoever showed the window gets control back
// while a server is silent, and the window answers its buttons meanwhile.
TEST(CheckMail, ASilentServerHoldsNoOneElsesEventLoop)
{
    ScriptedPop3Server quiet(silentAtStat);
    cMailSettings settings;
    settings.WaitTime = 2;
    cMailList list;
    mailtest::addAccount(settings, "127.0.0.1", quiet.port(), "joe", "secret");
    fCheckMail window(list, settings);
    window.Initialize();
    window.show();
    ASSERT_TRUE(duopane::test::waitUntil([&] { return quiet.received().contains("STAT"); }, 20000));
    EXPECT_TRUE(window.isVisible());
    window.findChild<QPushButton*>("cmdCancel")->click();
    ASSERT_TRUE(duopane::test::waitUntil([&] { return !window.isVisible(); }, 20000));
    EXPECT_TRUE(window.Cancelled());
    EXPECT_EQ(quiet.connections(), 1);
    EXPECT_TRUE(prompt().allAnswered());
}

TEST(CheckMail, CancelEndsTheRunWithoutContactingFurtherAccounts)
{
    ScriptedPop3Server quiet(silentAtStat);
    ScriptedPop3Server second(mailbox({}));
    cMailSettings settings;
    cMailList list;
    addQuietThenSecond(settings, quiet, second);
    pressWhenWaiting("cmdCancel");
    EXPECT_FALSE(mailtest::runCheck(list, settings));
    EXPECT_EQ(second.connections(), 0);
    EXPECT_TRUE(prompt().allAnswered());
}

TEST(CheckMail, AnUnreachableServerIsReportedInPlainWords)
{
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    cMailSettings settings;
    cMailList list;
    mailtest::addAccount(settings, "127.0.0.1", closedPort, "joe", "secret");
    prompt().expect(QuestionKind::SystemMessageBox, "Connection refused: no server answers on that port", platform::IDOK);
    prompt().expect(QuestionKind::Modal, "POP3 Server Connection", -1); // cancelled: the account is skipped
    mailtest::runCheck(list, settings);
    EXPECT_TRUE(prompt().allAnswered());
}

} // namespace
