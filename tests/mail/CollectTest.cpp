/*
 * Tests three engine pieces, each on its own object with no shared state. The first is cCollect, a
 * 1-based list of strings that can be set to sorted order before any data is added. The second is
 * mSpamRule::IsSpam, which matches sender and subject keywords against a message. The third is
 * cMailList, which holds messages keyed by server plus Message-ID. The texts helper reads a
 * cCollect through Count and Item, so the expected lists are compared in the collection's own
 * order. Dialogs are answered by the scripted prompt, which must be told each expected question
 * before the call that raises it.
 */
#include "mail/engine/cCollect.h"
#include "mail/engine/cMailList.h"
#include "mail/engine/mSpamRule.h"

#include "tests/support/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace {

// Walks positions 1 to Count because Item is 1-based, and the tests below expect Item(0) to be
// invalid.
QStringList texts(const cCollect& c)
{
    QStringList out;
    for (int i = 1; i <= c.Count(); ++i)
        out << c.Item(i).toString();
    return out;
}

TEST(Collect, SortedAddKeepsOrderAndDropsEqualValues)
{
    cCollect c;
    c.SetSorted(true);
    // The second "b" is dropped and the others are inserted in order, so four adds leave three
    // items.
    for (const char* v : {"b", "a", "c", "b"})
        c.Add(QString::fromLatin1(v));
    EXPECT_EQ(texts(c), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(c.Index(QStringLiteral("c")), 3);
    // Index returns the 1-based position, or 0 for a value that is not there.
    EXPECT_EQ(c.Index(QStringLiteral("x")), 0);
}

TEST(Collect, UnsortedKeepsArrivalOrderAndCleansTexts)
{
    cCollect c;
    c.Add(QStringLiteral("  two  "));
    // The eight bytes hold an embedded NUL, and the test expects the stored text to end at it,
    // giving "one".
    c.Add(QString::fromUtf8("one\0tail", 8));
    c.Add(QStringLiteral("two"));
    EXPECT_EQ(texts(c), (QStringList{"two", "one", "two"}));
    // With duplicates in an unsorted collection, Index reports the first one.
    EXPECT_EQ(c.Index(QStringLiteral("two")), 1);
    // Trace: two, one, two becomes two, uno, two; Remove(1) gives uno, two; Remove(7) is past the
    // end and is expected to change nothing.
    c.RepIace(2, QStringLiteral("uno"));
    c.Remove(1);
    c.Remove(7);
    EXPECT_EQ(texts(c), (QStringList{"uno", "two"}));
    EXPECT_FALSE(c.Item(0).isValid());
    EXPECT_FALSE(c.Item(3).isValid());
}

TEST(Collect, SortedCannotChangeWithData)
{
    using platform::QuestionKind;
    // Registered before SetSorted so that the refusal message finds its scripted answer;
    // allAnswered below proves it was shown.
    duopane::test::prompt().expect(QuestionKind::SystemMessageBox, "You can not change 'Sorted' property", 1);
    cCollect c;
    c.Add(QStringLiteral("x"));
    c.SetSorted(true);
    EXPECT_FALSE(c.Sorted());
    EXPECT_TRUE(duopane::test::prompt().allAnswered());
}

TEST(SpamRule, KeywordsMatchInAnyCaseAndEmptyOnesNothing)
{
    cMessage m;
    m.From = "Winner <prize@Lottery-Example.COM>";
    m.Subject = "Your invoice ";
    // The sender's domain is in capitals and the keyword in lower case, yet it matches.
    EXPECT_TRUE(mSpamRule::IsSpam(m, {"@lottery-example.com"}, {}));
    EXPECT_TRUE(mSpamRule::IsSpam(m, {}, {"INVOICE"}));
    // Empty keywords are skipped, so only the non-matching ones remain and the message is not
    // spam.
    EXPECT_FALSE(mSpamRule::IsSpam(m, {"", "@other.example"}, {"", "ILOVEYOU"}));
}

// A keyword of blanks alone, typed by mistake and invisible in its list, would mark every
// message with a subject (each decoded piece ends with a space) and send it to deletion.
TEST(SpamRule, BlankKeywordsMatchNothing)
{
    cMessage m;
    m.From = "Ann Smith <ann@example.com>";
    m.Subject = "Minutes of the meeting ";
    for (const char* blank : {" ", "   ", "\t", " \t "}) {
        // The length is streamed so that a failure tells which blank keyword matched.
        EXPECT_FALSE(mSpamRule::IsSpam(m, {blank}, {})) << int(strlen(blank));
        EXPECT_FALSE(mSpamRule::IsSpam(m, {}, {blank})) << int(strlen(blank));
    }
    EXPECT_TRUE(mSpamRule::IsSpam(m, {" ", "ann@"}, {})); // the others still count
}

TEST(MailList, TwoMessagesWithOneKeyAreTwoRowsAndGoOneByOne)
{
    cMailList list;
    for (const char* subject : {"first", "second"}) {
        auto m = std::make_shared<cMessage>();
        m->Server = "s";
        m->MessageID = "<same@x>";
        m->Subject = subject;
        list.Add(m);
    }
    // Both messages share the key "s<same@x>" yet stay two rows, because they are two distinct
    // objects.
    ASSERT_EQ(list.Count(), 2);
    const cMailList::Message second = list.Items()[1];
    // Remove takes the object itself, so only the second row goes even though the first has the
    // same key.
    list.Remove({second});
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items()[0]->Subject.toStdString(), "first");
    list.Add(second);
    EXPECT_EQ(list.Count(), 2);
}

TEST(MailList, KeepsOrderAndFindsByKey)
{
    cMailList list;
    for (const char* id : {"<1@x>", "<2@x>", "<3@x>"}) {
        auto m = std::make_shared<cMessage>();
        m->Server = "s";
        m->MessageID = id;
        list.Add(m);
    }
    // Adding the object that is already listed leaves the count at three.
    list.Add(list.Items().first()); // the same message twice stays once
    // The key passed to Find is Server followed directly by MessageID, here "s" plus "<2@x>".
    list.Remove({list.Find("s<2@x>")});
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Find("s<3@x>"), list.Items()[1]);
    EXPECT_EQ(list.Find("s<2@x>"), nullptr);
    list.Items()[0]->Read = true;
    list.Items()[1]->Spam = true;
    // After the removal two rows remain and one is marked Read, so one is unread; the same rows
    // give one spam.
    EXPECT_EQ(list.UnreadCount(), 1);
    EXPECT_EQ(list.SpamCount(), 1);
}

} // namespace
