// The POP3 dialogue on its own: replies fed in every chunk size, as a socket may deliver them.
#include "mail/engine/cPop3Session.h"
#include "mail/engine/mSpamRule.h"

#include <QCryptographicHash>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>

namespace {

QByteArray message(int n, const QByteArray& extraBody = {})
{
    return "From: sender" + QByteArray::number(n) + "@example.com\r\nSubject: note " + QByteArray::number(n)
        + "\r\nMessage-ID: <" + QByteArray::number(n) + "@example.com>\r\n\r\nline one\r\n" + extraBody;
}

QByteArray topReply(const QByteArray& content)
{
    return "+OK\r\n" + content + ".\r\n";
}

// Plays a server: answers each command from a table and hands the reply over in pieces.
struct Dialogue {
    cMailList list;
    cPop3Session session{list};
    std::function<QByteArray(const QByteArray&)> answer;
    QStringList sent;
    QStringList shownCommands;
    QStringList errors;
    bool closed = false;
    QByteArray pending;
    std::function<void()> beforeEachChunk = [] {};
    // How the account is secured; the connection turns encrypted when the session asks for it,
    // once everything the server sent before has been fed.
    Pop3Security security = Pop3Security::None;
    bool encryptedFromStart = true;
    bool tlsRequested = false;
    bool encrypted = false;
    int stlsOffers = 0;
    QStringList refusals;

    Dialogue()
    {
        QObject::connect(&session, &cPop3Session::sendLine, [this](const QByteArray& line) {
            sent << QString::fromUtf8(line.trimmed());
            pending += answer(line.trimmed());
        });
        QObject::connect(&session, &cPop3Session::commandSent, [this](const QString& c) { shownCommands << c; });
        QObject::connect(&session, &cPop3Session::closeRequested, [this] { closed = true; });
        QObject::connect(&session, &cPop3Session::pop3Error, [this](const QString& e) { errors << e; });
        QObject::connect(&session, &cPop3Session::startTlsRequested, [this] {
            tlsRequested = true;
            sent << "<TLS>";
        });
        QObject::connect(&session, &cPop3Session::stlsOffered, [this] { ++stlsOffers; });
        QObject::connect(&session, &cPop3Session::securityRefused, [this](const QString& t) { refusals << t; });
    }

    void run(int chunkSize, const QList<cMailList::Message>& deletions = {}, const QString& password = "secret")
    {
        session.Begin("pop.example.com", "joe", password, 20, deletions, security);
        pending = "+OK POP3 ready\r\n";
        if (security == Pop3Security::SslTls && encryptedFromStart) {
            encrypted = true;
            session.OnEncrypted();
        }
        while (!closed) {
            if (pending.isEmpty() && tlsRequested && !encrypted) {
                encrypted = true;
                session.OnEncrypted();
            }
            if (pending.isEmpty())
                break;
            const QByteArray reply = std::exchange(pending, {});
            for (qsizetype at = 0; at < reply.size(); at += chunkSize) {
                beforeEachChunk();
                session.OnData(reply.mid(at, chunkSize));
            }
        }
    }
};

// One message as a server keeps it: its unique id and its full TOP content.
struct Stored {
    QByteArray uid;
    QByteArray text;
};

// A mailbox as a server sees it: message number → stored message. Without unique ids the server
// refuses UIDL, as some do.
std::function<QByteArray(const QByteArray&)> server(QMap<int, Stored> messages, QByteArray passReply = "+OK",
                                                     bool offersUidl = true, bool offersPipelining = true)
{
    return [messages, passReply, offersUidl, offersPipelining](const QByteArray& command) -> QByteArray {
        if (command == "CAPA")
            return "+OK\r\nTOP\r\nUSER\r\n" + QByteArray(offersPipelining ? "PIPELINING\r\n" : "") + ".\r\n";
        if (command.startsWith("USER"))
            return "+OK\r\n";
        if (command.startsWith("PASS"))
            return passReply + "\r\n";
        if (command == "STAT")
            return "+OK " + QByteArray::number(messages.isEmpty() ? 0 : messages.lastKey()) + " 4711\r\n";
        if (command == "UIDL") {
            if (!offersUidl)
                return "-ERR no unique ids here\r\n";
            QByteArray listing = "+OK\r\n";
            for (auto it = messages.cbegin(); it != messages.cend(); ++it)
                listing += QByteArray::number(it.key()) + ' ' + it->uid + "\r\n";
            return listing + ".\r\n";
        }
        if (command.startsWith("TOP ")) {
            const int n = command.split(' ').value(1).toInt();
            return messages.contains(n) ? topReply(messages[n].text) : QByteArray("-ERR no such message\r\n");
        }
        if (command.startsWith("DELE"))
            return "+OK deleted\r\n";
        if (command == "QUIT")
            return "+OK bye\r\n";
        return "-ERR unknown\r\n";
    };
}

// A mailbox whose messages' unique ids follow from their texts.
std::function<QByteArray(const QByteArray&)> mailbox(const QMap<int, QByteArray>& texts, QByteArray passReply = "+OK")
{
    QMap<int, Stored> stored;
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        stored.insert(it.key(), {QCryptographicHash::hash(it.value(), QCryptographicHash::Md5).toHex(), it.value()});
    return server(stored, passReply);
}

class ChunkSizes : public ::testing::TestWithParam<int> {};

TEST_P(ChunkSizes, ChecksEveryMessageWithTopAndTheConfiguredLines)
{
    Dialogue d;
    d.answer = mailbox({{1, message(1, "..leading dot\r\n..\r\n")}, {2, message(2)}, {3, message(3)}});
    d.run(GetParam());
    EXPECT_EQ(d.sent, (QStringList{"CAPA", "USER joe", "PASS secret", "STAT", "CAPA", "UIDL", "TOP 1 20", "TOP 2 20", "TOP 3 20", "QUIT"}));
    EXPECT_TRUE(d.closed);
    EXPECT_TRUE(d.errors.isEmpty());
    ASSERT_EQ(d.list.Count(), 3);
    const auto first = d.list.Find("pop.example.com<1@example.com>");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Index, 1);
    EXPECT_EQ(first->MessageBody.toStdString(), "line one\r\n.leading dot\r\n.\r\n");
    EXPECT_EQ(d.list.Items()[2]->Subject.toStdString(), "note 3 ");
}

INSTANTIATE_TEST_SUITE_P(Pop3, ChunkSizes, ::testing::Values(1, 2, 3, 4, 5, 7, 64, 1 << 20));

TEST(Pop3Session, EmptyMailboxEndsWithQuit)
{
    Dialogue d;
    d.answer = mailbox({});
    d.run(1 << 20);
    EXPECT_EQ(d.sent, (QStringList{"CAPA", "USER joe", "PASS secret", "STAT", "QUIT"}));
    EXPECT_EQ(d.list.Count(), 0);
    EXPECT_EQ(d.session.state(), cPop3Session::QuitSent);
}

TEST(Pop3Session, RefusedPasswordClosesSilentlyAndIsMaskedForTheQuestion)
{
    Dialogue d;
    d.answer = mailbox({{1, message(1)}}, "-ERR [AUTH] Authentication failed.");
    d.run(3, {}, "abcde");
    EXPECT_TRUE(d.closed);
    EXPECT_TRUE(d.errors.isEmpty());
    EXPECT_EQ(d.session.state(), cPop3Session::PassSent);
    EXPECT_EQ(cPop3Session::Masked(d.session.lastCommand()).toStdString(), "PASS *****");
    EXPECT_EQ(d.shownCommands.last().toStdString(), "PASS *****");
}

TEST(Pop3Session, OtherRefusalsAreShown)
{
    Dialogue d;
    d.answer = [](const QByteArray& c) -> QByteArray {
        // A server without CAPA, as the oldest are.
        return c == "STAT" ? "-ERR mailbox locked\r\n" : c == "CAPA" ? "-ERR\r\n" : "+OK\r\n";
    };
    d.run(2);
    EXPECT_TRUE(d.closed);
    EXPECT_EQ(d.errors, QStringList{"-ERR mailbox locked"});
}

// A row as a check of message n at number index left it; uid empty when the server had none.
cMailList::Message row(int n, int index, const QString& uid = {})
{
    auto m = std::make_shared<cMessage>();
    m->CreateFromText(message(n));
    m->Server = "pop.example.com";
    m->Index = index;
    m->Uid = uid;
    return m;
}

// Messages first..last at numbers 1, 2, ..., the unique ids following the message.
QMap<int, Stored> numbered(QList<int> messages)
{
    QMap<int, Stored> box;
    for (int n : messages)
        box.insert(int(box.size()) + 1, {"u" + QByteArray::number(n), message(n)});
    return box;
}

QList<int> range(int first, int last, int without = 0)
{
    QList<int> r;
    for (int n = first; n <= last; ++n) {
        if (n != without)
            r << n;
    }
    return r;
}

struct ByNumberCase {
    const char* what;
    QList<int> mailbox;        // the messages on the server now, in number order
    QList<int> marked;         // messages marked, at the number they had when checked: their own
    bool uids;                 // the rows have unique ids (the server offered them at the check)
    QStringList afterStat;     // the commands that follow STAT
    QList<int> deleted;        // the marked messages deleted
};

// A server that offers no unique ids (or no longer does) has its marked messages deleted by
// their number from the last check, and only after TOP shows that number still holds the marked
// text: another program may have deleted a message in front of them meanwhile.
TEST(Pop3Session, DeletionByNumberFirstMakesSureTheNumberHoldsTheMarkedMessage)
{
    const ByNumberCase cases[] = {
        {"unchanged", range(1, 10), {4, 9}, false, {"TOP 4 20", "DELE 4", "TOP 9 20", "DELE 9", "QUIT"}, {4, 9}},
        {"message 2 deleted meanwhile", range(1, 10, 2), {4, 9}, false, {"TOP 4 20", "TOP 9 20", "QUIT"}, {}},
        {"message 6 deleted meanwhile", range(1, 10, 6), {4, 9}, false, {"TOP 4 20", "DELE 4", "TOP 9 20", "QUIT"}, {4}},
        {"mailbox now shorter", range(1, 3), {4}, false, {"QUIT"}, {}},
        {"unique ids no longer offered", range(1, 10, 2), {1, 4}, true, {"UIDL", "TOP 1 20", "DELE 1", "TOP 4 20", "QUIT"}, {1}},
    };
    for (const ByNumberCase& c : cases) {
        Dialogue d;
        QList<cMailList::Message> marked;
        for (int n : c.marked)
            marked << row(n, n, c.uids ? "u" + QString::number(n) : QString());
        d.answer = server(numbered(c.mailbox), "+OK", false);
        d.run(5, marked);
        EXPECT_EQ(d.sent.mid(d.sent.indexOf("STAT") + 1).join(',').toStdString(), c.afterStat.join(',').toStdString())
            << c.what;
        QList<int> deleted;
        for (const cMailList::Message& m : d.session.Deleted())
            deleted << m->Index;
        EXPECT_EQ(deleted, c.deleted) << c.what;
        EXPECT_EQ(d.session.Deleted().size() + d.session.NotFound().size(), marked.size()) << c.what;
        EXPECT_TRUE(d.session.Committed()) << c.what;
        EXPECT_TRUE(d.errors.isEmpty()) << c.what;
        EXPECT_EQ(d.list.Count(), 0);
    }
}

// Deletions take effect at a confirmed QUIT; a refused or unanswered one commits nothing.
TEST(Pop3Session, OnlyAConfirmedQuitCommitsTheDeletions)
{
    const struct {
        const char* what;
        QByteArray quitReply;
        bool committed;
    } cases[] = {{"+OK", "+OK bye\r\n", true}, {"-ERR", "-ERR some deleted messages not removed\r\n", false},
                 {"no answer", "", false}};
    for (const auto& c : cases) {
        Dialogue d;
        const auto serve = server(numbered(range(1, 3)));
        d.answer = [&](const QByteArray& command) { return command == "QUIT" ? c.quitReply : serve(command); };
        d.run(4, {row(2, 2, "u2")});
        EXPECT_EQ(d.sent.mid(d.sent.indexOf("STAT") + 1).join(',').toStdString(), "UIDL,DELE 2,QUIT") << c.what;
        EXPECT_EQ(d.session.Committed(), c.committed) << c.what;
        EXPECT_EQ(d.session.Deleted().size(), 1) << c.what;
        EXPECT_EQ(d.errors.size(), c.committed || c.quitReply.isEmpty() ? 0 : 1) << c.what;
    }
}

TEST(Pop3Session, AKnownMessageKeepsItsMarksAndTakesItsNewNumber)
{
    for (const bool offersUidl : {true, false}) {
        Dialogue d;
        d.answer = server({{1, {"u7", message(7)}}, {2, {"u8", message(8)}}}, "+OK", offersUidl);
        d.run(1 << 20);
        d.list.Find("pop.example.com<8@example.com>")->Read = true;
        d.closed = false;
        d.answer = server({{1, {"u8", message(8)}}}, "+OK", offersUidl);
        d.run(1 << 20);
        // The message another program deleted meanwhile is no row any more: its old number is
        // now the other message's.
        ASSERT_EQ(d.list.Count(), 1) << offersUidl;
        const auto known = d.list.Find("pop.example.com<8@example.com>");
        ASSERT_NE(known, nullptr);
        EXPECT_TRUE(known->Read);
        EXPECT_EQ(known->Index, 1);
    }
}

struct SharedKeyCase {
    const char* what;
    QByteArray first;
    QByteArray second;
};

// Two messages a key cannot tell apart are two rows, each with its own text and number, in
// the first check and the next; the marks stay with their own row.
TEST(Pop3Session, MessagesSharingAKeyAreRowsOfTheirOwn)
{
    const SharedKeyCase cases[] = {
        {"same Message-ID", "From: colleague@example.com\r\nSubject: Minutes\r\nMessage-ID: <dup@example.com>\r\n\r\nnotes\r\n",
         "From: winner@junk.example\r\nSubject: You won\r\nMessage-ID: <dup@example.com>\r\n\r\nclaim\r\n"},
        {"same header block", "From: a@example.com\r\nSubject: Same\r\n\r\nfirst body\r\n",
         "From: a@example.com\r\nSubject: Same\r\n\r\nsecond body\r\n"},
        {"same text", "From: a@example.com\r\nSubject: Twice\r\n\r\nbody\r\n",
         "From: a@example.com\r\nSubject: Twice\r\n\r\nbody\r\n"},
    };
    for (const SharedKeyCase& c : cases) {
        for (const bool offersUidl : {true, false}) {
            Dialogue d;
            d.answer = server({{1, {"u1", c.first}}, {2, {"u2", c.second}}}, "+OK", offersUidl);
            d.run(7);
            ASSERT_EQ(d.list.Count(), 2) << c.what << offersUidl;
            cMessage expected[2];
            expected[0].CreateFromText(c.first);
            expected[1].CreateFromText(c.second);
            for (int row = 0; row < 2; ++row) {
                EXPECT_EQ(d.list.Items()[row]->Index, row + 1) << c.what;
                EXPECT_EQ(d.list.Items()[row]->Subject, expected[row].Subject) << c.what;
                EXPECT_EQ(d.list.Items()[row]->MessageBody, expected[row].MessageBody) << c.what;
            }
            d.list.Items()[1]->Read = true;
            d.closed = false;
            d.run(3);
            ASSERT_EQ(d.list.Count(), 2) << c.what << offersUidl;
            EXPECT_FALSE(d.list.Items()[0]->Read) << c.what << offersUidl;
            EXPECT_TRUE(d.list.Items()[1]->Read) << c.what << offersUidl;
            EXPECT_EQ(d.list.Items()[1]->Index, 2) << c.what << offersUidl;
        }
    }
}

// Another program deleted the first message after the check: the marked third message is now
// number 2 and is deleted by its unique id; a marked message that went meanwhile is not
// deleted at all.
TEST(Pop3Session, DeletionFindsTheMarkedMessagesByUniqueId)
{
    Dialogue d;
    d.answer = server({{1, {"ua", message(1)}}, {2, {"ub", message(2)}}, {3, {"uc", message(3)}}});
    d.run(1 << 20);
    ASSERT_EQ(d.list.Count(), 3);
    const QList<cMailList::Message> marked{d.list.Items()[0], d.list.Items()[2]};
    d.closed = false;
    d.answer = server({{1, {"ub", message(2)}}, {2, {"uc", message(3)}}});
    d.run(2, marked);
    EXPECT_EQ(d.sent.mid(d.sent.lastIndexOf("STAT")), (QStringList{"STAT", "UIDL", "DELE 2", "QUIT"}));
}

// Unique ids a server gives twice, or that are not ids at all (RFC 1939: 1 to 70 printable
// characters), tell no message apart: such a message is deleted by its number once TOP shows
// it is still there, never by the id that another message shares.
TEST(Pop3Session, UniqueIdsThatTellNothingApartAreNotUsedToDelete)
{
    const QByteArray overlong(5000, 'x');
    for (const QByteArray& shared : {QByteArray("same"), overlong, QByteArray("has\x01control")}) {
        Dialogue d;
        const QMap<int, Stored> box{{1, {shared, message(1)}}, {2, {"u2", message(2)}}, {3, {shared + (shared == "same" ? "" : "y"), message(3)}}};
        d.answer = server(box);
        d.run(1 << 20);
        ASSERT_EQ(d.list.Count(), 3);
        EXPECT_TRUE(d.list.Items()[0]->Uid.isEmpty());
        EXPECT_TRUE(d.list.Items()[2]->Uid.isEmpty());
        EXPECT_EQ(d.list.Items()[1]->Uid, "u2");
        d.closed = false;
        d.run(7, {d.list.Items()[0]});
        EXPECT_EQ(d.sent.mid(d.sent.lastIndexOf("STAT") + 1).join(',').toStdString(), "TOP 1 20,DELE 1,QUIT")
            << shared.left(20).toStdString();
    }
}

// A server that offers PIPELINING gets up to TopsAhead commands ahead of their answers, sent in
// batches once half of them have come; one that does not gets the next TOP only after the answer
// to the last. Either way every message is read once, in order.
TEST(Pop3Session, TopCommandsGoAheadOnlyWhereTheServerAllows)
{
    const int total = 3 * cPop3Session::TopsAhead + 5;
    QMap<int, Stored> box;
    for (int n = 1; n <= total; ++n)
        box.insert(n, {"u" + QByteArray::number(n), message(n)});
    for (const bool offersPipelining : {true, false}) {
        for (int chunk : {3, 100, 1 << 20}) {
            Dialogue d;
            QList<int> rowsWhenSent; // rows already read when each TOP went out
            const auto serve = server(box, "+OK", true, offersPipelining);
            d.answer = [&](const QByteArray& c) {
                if (c.startsWith("TOP "))
                    rowsWhenSent << d.list.Count();
                return serve(c);
            };
            d.run(chunk);
            ASSERT_EQ(d.list.Count(), total) << offersPipelining << chunk;
            ASSERT_EQ(rowsWhenSent.size(), total);
            const int ahead = offersPipelining ? cPop3Session::TopsAhead : 1;
            for (int n = 1; n <= total; ++n) {
                EXPECT_LE(n - rowsWhenSent[n - 1], ahead) << offersPipelining << chunk << n;
                EXPECT_EQ(d.list.Items()[n - 1]->Index, n);
                EXPECT_EQ(d.list.Items()[n - 1]->Subject, QString("note %1 ").arg(n));
            }
            // The first batch fills the window, each later one refills the half that came.
            const QSet<int> batches(rowsWhenSent.cbegin(), rowsWhenSent.cend());
            const int half = ahead / 2;
            EXPECT_EQ(batches.size(), offersPipelining ? 1 + (total - ahead + half - 1) / half : total) << chunk;
            EXPECT_EQ(d.sent.last(), "QUIT");
        }
    }
}

// "&Next Account" in the middle of an answer, with answers to TOP commands sent ahead still
// coming: the rest is passed over, and the answer to QUIT ends the dialogue without an error.
TEST(Pop3Session, QuitPassesOverTheAnswersStillComing)
{
    QMap<int, Stored> box;
    for (int n = 1; n <= 20; ++n)
        box.insert(n, {"u" + QByteArray::number(n), message(n)});
    for (const cPop3Session::State pressedIn : {cPop3Session::CapaSent, cPop3Session::UidlSent, cPop3Session::TopSent}) {
        Dialogue d;
        d.answer = server(box);
        int chunksIn = 0;
        d.beforeEachChunk = [&] {
            if (d.session.state() == pressedIn && ++chunksIn == 3)
                d.session.Quit();
        };
        d.run(7);
        EXPECT_EQ(d.sent.last(), "QUIT") << pressedIn;
        EXPECT_TRUE(d.closed) << pressedIn;
        EXPECT_TRUE(d.errors.isEmpty()) << pressedIn << d.errors.join('|').toStdString();
        EXPECT_EQ(d.session.state(), cPop3Session::QuitSent) << pressedIn;
    }
}

// "&Next Account" before or while the text of a message to delete by number comes: that text,
// "+OK" included, is passed over, and only the server's answer to QUIT can commit anything.
TEST(Pop3Session, QuitWhileCheckingAMessageToDeleteWaitsForTheRealAnswer)
{
    for (const QByteArray& quitReply : {QByteArray("+OK bye\r\n"), QByteArray()}) {
        for (int pressedAt : {1, 3}) {
            Dialogue d;
            const auto serve = server(numbered(range(1, 3)), "+OK", false);
            d.answer = [&](const QByteArray& c) { return c == "QUIT" ? quitReply : serve(c); };
            int chunksIn = 0;
            d.beforeEachChunk = [&] {
                if (d.session.state() == cPop3Session::IdentitySent && ++chunksIn == pressedAt)
                    d.session.Quit();
            };
            d.run(7, {row(2, 2)});
            EXPECT_EQ(d.sent.mid(d.sent.indexOf("STAT") + 1).join(',').toStdString(), "TOP 2 20,QUIT");
            EXPECT_EQ(d.session.Committed(), !quitReply.isEmpty()) << pressedAt;
            EXPECT_TRUE(d.session.Deleted().isEmpty());
            EXPECT_TRUE(d.errors.isEmpty());
        }
    }
}

TEST(Pop3Session, AHeaderOnlyMessageFillsItsFields)
{
    const QByteArray headerOnly = "From: robot@example.com\r\nSubject: no body at all\r\n"
                                  "Date: Tue, 05 Mar 2002 21:10:05 +0900\r\nMessage-ID: <h1@example.com>\r\n";
    for (int chunk : {1, 5, 1 << 20}) {
        Dialogue d;
        d.answer = mailbox({{1, headerOnly}, {2, message(2)}});
        d.run(chunk);
        ASSERT_EQ(d.list.Count(), 2) << chunk;
        const auto m = d.list.Items()[0];
        EXPECT_EQ(m->From.toStdString(), "robot@example.com") << chunk;
        EXPECT_EQ(m->Subject.toStdString(), "no body at all ") << chunk;
        EXPECT_EQ(m->SentAt, QDateTime(QDate(2002, 3, 5), QTime(21, 10, 5))) << chunk;
        EXPECT_EQ(m->MessageID.toStdString(), "<h1@example.com>") << chunk;
        EXPECT_TRUE(m->MessageBody.isEmpty()) << chunk;
        EXPECT_EQ(d.list.Items()[1]->Subject.toStdString(), "note 2 ") << chunk;
    }
}

QByteArray receivedLines(qsizetype atLeast)
{
    QByteArray lines;
    for (int hop = 0; lines.size() < atLeast; ++hop)
        lines += "Received: from relay" + QByteArray::number(hop) + ".junk.example by mx.example.com; Tue, 5 Mar 2002\r\n";
    return lines;
}

struct LongHeaderCase {
    const char* what;
    QByteArray before; // header lines in front of the wanted fields
    QByteArray after;  // header lines behind them
};

// A header block longer than the cap keeps the fields the list and the spam rule use, wherever
// they stand, and what is kept stays within the cap.
TEST(Pop3Session, AHeaderPastTheCutKeepsTheFieldsTheListAndTheSpamRuleUse)
{
    const qsizetype cap = cPop3Session::KeptPerMessage;
    const QByteArray wanted = "From: Prize Desk <winner@junk.example>\r\nSubject: You have\r\n WON\r\n"
                              "Date: Tue, 05 Mar 2002 21:10:05 +0900\r\nMessage-ID: <flood@junk.example>\r\n";
    const LongHeaderCase cases[] = {
        {"thousands of Received lines first", receivedLines(4 * cap), ""},
        {"fields just before the cut", receivedLines(cap - 300), receivedLines(cap)},
        {"fields well inside the kept part", receivedLines(cap / 2), receivedLines(cap)},
        {"one folded line first", "X-Filler: " + QByteArray(3 * cap, 'x').replace(QByteArray(70, 'x'), QByteArray(68, 'x') + "\r\n ") + "\r\n", ""},
    };
    for (const LongHeaderCase& c : cases) {
        for (int chunk : {1000, 4096, 1 << 20}) {
            Dialogue d;
            d.answer = mailbox({{1, c.before + wanted + c.after + "\r\nbody\r\n"}, {2, message(2)}});
            d.run(chunk);
            ASSERT_EQ(d.list.Count(), 2) << c.what << chunk;
            const auto m = d.list.Items()[0];
            EXPECT_TRUE(m->Truncated) << c.what;
            EXPECT_EQ(m->From.toStdString(), "Prize Desk <winner@junk.example>") << c.what << chunk;
            EXPECT_EQ(m->Subject.toStdString(), "You have WON ") << c.what << chunk;
            EXPECT_EQ(m->SentAt, QDateTime(QDate(2002, 3, 5), QTime(21, 10, 5))) << c.what << chunk;
            EXPECT_EQ(m->MessageID.toStdString(), "<flood@junk.example>") << c.what << chunk;
            EXPECT_TRUE(mSpamRule::IsSpam(*m, {"@junk.example"}, {})) << c.what;
            EXPECT_LE(m->Headers.size(), cap) << c.what;
            EXPECT_EQ(d.list.Items()[1]->Subject.toStdString(), "note 2 ") << c.what << chunk;
        }
    }
}

TEST(Pop3Session, ARefusedTopSkipsOnlyThatMessage)
{
    Dialogue d;
    auto box = mailbox({{1, message(1)}, {3, message(3)}});
    d.answer = [box](const QByteArray& c) -> QByteArray { return c == "STAT" ? "+OK 3 100\r\n" : box(c); };
    d.run(4);
    EXPECT_EQ(d.sent.mid(4), (QStringList{"CAPA", "UIDL", "TOP 1 20", "TOP 2 20", "TOP 3 20", "QUIT"}));
    EXPECT_EQ(d.list.Count(), 2);
    EXPECT_TRUE(d.errors.isEmpty());
}

// A server that sends a line of "." inside a message, unstuffed, ends that answer early; what
// follows the dot must not be taken as the next answer, or every later row would show another
// message's text under its number (and the user would delete by that number what he never saw).
TEST(Pop3Session, ADotLineInsideAMessageStopsTheCheckInsteadOfShiftingTheRows)
{
    const QByteArray broken = message(2, ".\r\ntail line\r\n");
    for (const bool offersPipelining : {true, false}) {
        for (int chunk : {1, 7, 1 << 20}) {
            Dialogue d;
            QMap<int, Stored> box = numbered(range(1, 4));
            box[2].text = broken;
            d.answer = server(box, "+OK", true, offersPipelining);
            d.run(chunk);
            EXPECT_TRUE(d.closed);
            EXPECT_EQ(d.errors.join('|').toStdString(), "tail line") << offersPipelining << chunk;
            EXPECT_NE(d.session.state(), cPop3Session::QuitSent);
            for (const cMailList::Message& m : d.list.Items())
                EXPECT_EQ(m->Subject.toStdString(), QString("note %1 ").arg(m->Index).toStdString()) << offersPipelining << chunk;
        }
    }
}

TEST(Pop3Session, AHugeResponseIsCutAndSaysSo)
{
    Dialogue d;
    QByteArray huge = "From: flood@example.com\r\nX-Filler: ";
    while (huge.size() < 3 * cPop3Session::KeptPerMessage)
        huge += "0123456789abcdef\r\n ";
    huge += "x\r\nSubject: never seen\r\n\r\nbody\r\n";
    d.answer = mailbox({{1, huge}, {2, message(2)}});
    d.run(1000);
    ASSERT_EQ(d.list.Count(), 2);
    const auto cut = d.list.Items()[0];
    EXPECT_TRUE(cut->Truncated);
    EXPECT_EQ(cut->From.toStdString(), "flood@example.com");
    EXPECT_LE(cut->Headers.size(), cPop3Session::KeptPerMessage);
    EXPECT_FALSE(d.list.Items()[1]->Truncated);
    EXPECT_EQ(d.list.Items()[1]->Subject.toStdString(), "note 2 ");
}

TEST(Pop3Session, AnEndlessReplyLineIsKeptShort)
{
    Dialogue d;
    d.answer = [](const QByteArray& c) -> QByteArray {
        return c == "STAT" ? "-ERR " + QByteArray(1 << 20, 'x') + "\r\n" : c == "CAPA" ? QByteArray("-ERR\r\n") : QByteArray("+OK\r\n");
    };
    d.run(4096);
    ASSERT_EQ(d.errors.size(), 1);
    EXPECT_LE(d.errors.first().size(), 4096);
}

// A server's CAPA answer with or without STLS, and its answer to STLS; everything else as `base`.
std::function<QByteArray(const QByteArray&)> withStls(std::function<QByteArray(const QByteArray&)> base, bool offered,
                                                      QByteArray stlsReply = "+OK Begin TLS\r\n")
{
    return [base, offered, stlsReply](const QByteArray& c) -> QByteArray {
        if (c == "CAPA")
            return "+OK\r\nTOP\r\nUIDL\r\n" + QByteArray(offered ? "STLS\r\n" : "") + "USER\r\n.\r\n";
        if (c == "STLS")
            return stlsReply;
        return base(c);
    };
}

// The login goes only over the secured connection; bytes that follow the STLS answer in the
// clear are never read as replies.
TEST(Pop3Security, StlsSecuresTheConnectionBeforeTheLogin)
{
    for (int chunk : {1, 5, 1 << 20}) {
        Dialogue d;
        d.security = Pop3Security::Stls;
        d.answer = withStls(mailbox({{1, message(1)}}), true, "+OK Begin TLS\r\n-ERR injected\r\n+OK injected\r\n");
        d.run(chunk);
        EXPECT_EQ(d.sent.mid(0, 5), (QStringList{"CAPA", "STLS", "<TLS>", "USER joe", "PASS secret"})) << chunk;
        EXPECT_TRUE(d.errors.isEmpty()) << d.errors.join('|').toStdString();
        EXPECT_TRUE(d.refusals.isEmpty());
        EXPECT_EQ(d.session.state(), cPop3Session::QuitSent);
        EXPECT_EQ(d.list.Count(), 1);
        EXPECT_EQ(d.stlsOffers, 0);
    }
}

TEST(Pop3Security, AnStlsAccountNeverFallsBackToPlain)
{
    const struct {
        const char* what;
        bool offered;
        QByteArray stlsReply;
        QString refusal;
    } cases[] = {
        {"not offered", false, {}, "The server 'pop.example.com' does not offer STLS."},
        {"refused", true, "-ERR TLS not available now\r\n", "The server 'pop.example.com' refused STLS: -ERR TLS not available now"},
    };
    for (const auto& c : cases) {
        Dialogue d;
        d.security = Pop3Security::Stls;
        d.answer = withStls(mailbox({{1, message(1)}}), c.offered, c.stlsReply);
        d.run(3);
        EXPECT_TRUE(d.closed) << c.what;
        EXPECT_TRUE(d.sent.filter(QRegularExpression("^(USER|PASS)")).isEmpty()) << c.what;
        ASSERT_EQ(d.refusals.size(), 1) << c.what;
        EXPECT_EQ(d.refusals[0], c.refusal + "\r\nThe user name and password were not sent.");
        EXPECT_TRUE(d.errors.isEmpty()) << c.what;
    }
    // A server that knows no CAPA offers no STLS either.
    Dialogue d;
    d.security = Pop3Security::Stls;
    const auto box = mailbox({});
    d.answer = [box](const QByteArray& c) -> QByteArray { return c == "CAPA" ? "-ERR unknown command\r\n" : box(c); };
    d.run(4);
    EXPECT_EQ(d.sent, QStringList{"CAPA"});
    EXPECT_EQ(d.refusals.size(), 1);
}

// Secured from the start: no CAPA before the login, and no login before the connection is encrypted.
TEST(Pop3Security, SslTlsLogsInOnlyOnAnEncryptedConnection)
{
    Dialogue d;
    d.security = Pop3Security::SslTls;
    d.answer = mailbox({});
    d.run(2);
    EXPECT_EQ(d.sent, (QStringList{"USER joe", "PASS secret", "STAT", "QUIT"}));

    Dialogue unencrypted;
    unencrypted.security = Pop3Security::SslTls;
    unencrypted.encryptedFromStart = false;
    unencrypted.answer = mailbox({});
    unencrypted.run(2);
    EXPECT_TRUE(unencrypted.sent.isEmpty());
    EXPECT_TRUE(unencrypted.closed);
    ASSERT_EQ(unencrypted.refusals.size(), 1);
    EXPECT_TRUE(unencrypted.refusals[0].startsWith("The connection to 'pop.example.com' is not encrypted."));
}

TEST(Pop3Security, APlainAccountHearsOfTheServersStlsAndGoesOnAsSet)
{
    for (const bool offered : {true, false}) {
        Dialogue d;
        d.answer = withStls(mailbox({{1, message(1)}}), offered);
        d.run(7);
        EXPECT_EQ(d.stlsOffers, offered ? 1 : 0);
        EXPECT_EQ(d.sent.mid(0, 3), (QStringList{"CAPA", "USER joe", "PASS secret"}));
        EXPECT_FALSE(d.sent.contains("STLS"));
        EXPECT_EQ(d.list.Count(), 1);
    }
}

} // namespace
