// The comparison on real trees: which list every file lands in, what is walked, and what is refused.
#include "app/compare/cDirCompare.h"
#include "tests/common/TestFiles.h"
#include "tests/compare/CompareTrees.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QSignalSpy>

#include <array>

#include <gtest/gtest.h>

namespace {

using namespace duopane::test;
using Lists = std::array<QStringList, cDirCompare::ListCount>;

struct Outcome {
    Lists lists;
    QStringList failed;   // "L:folder" / "R:folder", below the test folder
    bool stopped = false;
};

// Steps as the window does: at once while there is work, and after Ready while the trees are read.
void stepToEnd(cDirCompare& compare)
{
    // Each pass makes a fresh spy before Step, so a Ready emitted inside Step is already counted
    // and is not waited for a second time. The loop waits only when Step returns true while the
    // trees are still being walked, and then for at most 60 seconds.
    while (compare.Running()) {
        QSignalSpy ready(&compare, &cDirCompare::Ready);
        if (compare.Step() && compare.Walking()) {
            ASSERT_TRUE(ready.count() > 0 || ready.wait(60000));
        }
    }
}

// Runs one comparison to its end and gathers everything the compare object signals into an
// Outcome. The test fails if Start refuses the request or the compare is still running afterwards.
Outcome runToEnd(const cDirCompare::Request& request)
{
    cDirCompare compare;
    Outcome outcome;
    // Each Listed batch is appended to the list with the index it names, as relative folder plus
    // name, e.g. "Sub/" + "Deep.doc" gives "Sub/Deep.doc".
    QObject::connect(&compare, &cDirCompare::Listed, [&](int list, const CompareRecords& rows) {
        for (const CompareRecord& row : rows)
            outcome.lists[list].append(row.RelFolder + row.Name);
    });
    QObject::connect(&compare, &cDirCompare::FolderFailed, [&](int side, const QString& folder, int) {
        // Cutting the test root and its separator turns a failed folder into a path below it, e.g.
        // "L:left/locked/".
        outcome.failed.append((side == cDirCompare::Left ? "L:" : "R:") + folder.mid(testRoot().size() + 1));
    });
    QObject::connect(&compare, &cDirCompare::Finished, [&](bool stopped) { outcome.stopped = stopped; });
    EXPECT_EQ(compare.Start(request), cDirCompare::Refusal::None);
    stepToEnd(compare);
    EXPECT_FALSE(compare.Running());
    // Sorting makes each list independent of the order in which batches arrived.
    for (QStringList& list : outcome.lists)
        list.sort();
    return outcome;
}

// One table row for the parameterized test: two trees, the request settings and the six lists
// expected afterwards.
struct Case {
    const char* name;
    QList<TreeFile> left;
    QList<TreeFile> right;
    bool recurse;
    const char* pattern;
    int tolerance;
    Lists expected;   // missing on right, missing on left, newer left, newer right, identical left, identical right
};

// Lets gtest print a case by its name instead of by its raw bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class Classification : public ::testing::TestWithParam<Case> {};

TEST_P(Classification, EveryFileInItsList)
{
    const Case& c = GetParam();
    const QString left = testFolder("left");
    const QString right = testFolder("right");
    makeTree(left, c.left);
    makeTree(right, c.right);
    // The aggregate order is left, right, pattern, recurse, tolerance, which is the order the
    // other tests use as well.
    cDirCompare::Request request{left, right, QString::fromLatin1(c.pattern), c.recurse, c.tolerance};
    const Outcome outcome = runToEnd(request);
    // A classification case must run to completion, with no stop and no unreadable folder.
    EXPECT_FALSE(outcome.stopped);
    EXPECT_TRUE(outcome.failed.isEmpty()) << outcome.failed.join(", ").toStdString();
    for (int list = 0; list < cDirCompare::ListCount; ++list)
        EXPECT_EQ(outcome.lists[list], c.expected[list]) << "list " << list;
}

const qint64 T = T0;

// Worked example from the first case: a.txt is only on the left, so it is missing on the right,
// and e.txt is missing on the left. c.txt is 10 seconds later on the left, so it is newer left,
// while d.txt is newer right by 5 seconds. b.txt matches and appears in both identical lists. In
// WholeSeconds, times with fractions .2 and .9 in one second count as equal, but .9 and the next
// second's .1 differ. Under tolerance 2, gaps of 2 seconds count as identical and a gap of 3 does
// not.
INSTANTIATE_TEST_SUITE_P(
    Trees, Classification,
    ::testing::Values(
        Case{"MissingNewerIdentical",
             {{"a.txt", T}, {"b.txt", T}, {"c.txt", T + 10}, {"d.txt", T}},
             {{"b.txt", T}, {"c.txt", T}, {"d.txt", T + 5}, {"e.txt", T}},
             false, "*.*", 0,
             {QStringList{"a.txt"}, {"e.txt"}, {"c.txt"}, {"d.txt"}, {"b.txt"}, {"b.txt"}}},
        Case{"SizeTakesNoPart",
             {{"s.bin", T, "four"}}, {{"s.bin", T, "1"}}, false, "*.*", 0,
             {QStringList{}, {}, {}, {}, {"s.bin"}, {"s.bin"}}},
        Case{"CaseOnlyDifferenceIsOneFile",
             {{"A.TXT", T}, {"Sub/Deep.doc", T + 4}}, {{"a.txt", T}, {"sub/deep.DOC", T}}, true, "*.*", 0,
             {QStringList{}, {}, {"Sub/Deep.doc"}, {}, {"A.TXT"}, {"a.txt"}}},
        Case{"ExactNamePairsFirst",
             {{"a.txt", T}, {"A.txt", T}}, {{"a.txt", T + 9}}, false, "*.*", 0,
             {QStringList{"A.txt"}, {}, {}, {"a.txt"}, {}, {}}},
        Case{"TwoCaseTwinsAreNeverMerged",
             {{"Read.me", T}, {"READ.me", T}}, {{"read.ME", T}}, false, "*.*", 0,
             {QStringList{"READ.me", "Read.me"}, {"read.ME"}, {}, {}, {}, {}}},
        Case{"FoldersDifferingOnlyInCase",
             {{"Sub/x.txt", T}, {"sub/y.txt", T}, {"Doc/a.txt", T}, {"doc/a.txt", T + 5}},
             {{"SUB/x.txt", T}, {"doc/a.txt", T}}, true, "*.*", 0,
             {QStringList{"Doc/a.txt", "sub/y.txt"}, {}, {"doc/a.txt"}, {}, {"Sub/x.txt"}, {"SUB/x.txt"}}},
        Case{"WholeSeconds",
             {{"same.txt", T, "x", 200000000}, {"next.txt", T, "x", 900000000}},
             {{"same.txt", T, "x", 900000000}, {"next.txt", T + 1, "x", 100000000}}, false, "*.*", 0,
             {QStringList{}, {}, {}, {"next.txt"}, {"same.txt"}, {"same.txt"}}},
        Case{"NoToleranceByDefault",
             {{"two.txt", T}}, {{"two.txt", T + 2}}, false, "*.*", 0,
             {QStringList{}, {}, {}, {"two.txt"}, {}, {}}},
        Case{"TwoSecondTolerance",
             {{"two.txt", T}, {"back.txt", T + 2}, {"three.txt", T}},
             {{"two.txt", T + 2}, {"back.txt", T}, {"three.txt", T + 3}}, false, "*.*", 2,
             {QStringList{}, {}, {}, {"three.txt"}, {"back.txt", "two.txt"}, {"back.txt", "two.txt"}}},
        Case{"SubfoldersLeftOutWithoutRecursion",
             {{"top.txt", T}, {"sub/in.txt", T}}, {{"sub/other.txt", T}}, false, "*.*", 0,
             {QStringList{"top.txt"}, {}, {}, {}, {}, {}}},
        Case{"DotFoldersNeverEntered",
             {{"top.txt", T}, {"sub/in.txt", T}, {".git/objects/o.txt", T}, {"sub/.cache/c.txt", T}, {"sub/.dotfile", T}},
             {}, true, "*.*", 0,
             {QStringList{"sub/.dotfile", "sub/in.txt", "top.txt"}, {}, {}, {}, {}, {}}},
        Case{"PatternInEveryFolder",
             {{"a.txt", T}, {"b.doc", T}, {"sub/c.TXT", T}, {"sub/d.doc", T}}, {{"a.txt", T}, {"sub/e.doc", T}}, true,
             "*.txt", 0, {QStringList{"sub/c.TXT"}, {}, {}, {}, {"a.txt"}, {"a.txt"}}},
        Case{"TwoEmptyFolders", {}, {}, true, "*.*", 0, {}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// One folder that cannot be read on the left must be reported once, while the rest of the tree is
// still classified.
TEST(DirCompare, UnreadableSubfolderIsReportedAndTheRestCompared)
{
    const QString left = testFolder("left");
    const QString right = testFolder("right");
    makeTree(left, {{"ok.txt", T}, {"locked/inner.txt", T}, {"open/fine.txt", T}});
    makeTree(right, {{"ok.txt", T}, {"open/fine.txt", T + 60}});
    // Reading is denied before the run and allowed again right after, so the tree can be read once
    // more when the test ends.
    denyReading(left + "locked");
    const Outcome outcome = runToEnd({left, right, "*.*", true, 0});
    allowReading(left + "locked");
    // Only the left side fails, and the failed path keeps its trailing slash.
    EXPECT_EQ(outcome.failed, QStringList{"L:left/locked/"});
    EXPECT_EQ(outcome.lists[cDirCompare::IdenticalLeft], QStringList{"ok.txt"});
    EXPECT_EQ(outcome.lists[cDirCompare::NewerOnRight], QStringList{"open/fine.txt"});
    // The file inside the locked folder is not listed as missing on the right, because that
    // folder's contents were never read.
    EXPECT_TRUE(outcome.lists[cDirCompare::MissingOnRight].isEmpty());
}

TEST(DirCompare, RefusesWhatCannotBeComparedSoundly)
{
    const QString left = testFolder("left");
    makeTree(left, {{"a.txt", T}, {"inner/b.txt", T}});
    const QString link = testRoot() + "/alias";
    // A symbolic link to the left folder gives a second path that resolves to the same folder.
    ASSERT_TRUE(QFile::link(left, link));
    const QString other = testFolder("other");
    struct Row {
        const char* name;
        cDirCompare::Request request;
        cDirCompare::Refusal refusal;
    };
    const Row rows[] = {
        {"same folder by another path", {left, link + "/", "*.*", false, 0}, cDirCompare::Refusal::SameFolder},
        {"same folder with dot-dot", {left, left + "inner/../", "*.*", false, 0}, cDirCompare::Refusal::SameFolder},
        {"own subfolder, recursing", {left, left + "inner/", "*.*", true, 0}, cDirCompare::Refusal::Nested},
        {"parent folder, recursing", {left + "inner/", left, "*.*", true, 0}, cDirCompare::Refusal::Nested},
        {"own subfolder, this folder only", {left, left + "inner/", "*.*", false, 0}, cDirCompare::Refusal::None},
        {"not a folder", {left + "a.txt", other, "*.*", false, 0}, cDirCompare::Refusal::NoFolder},
        {"missing folder", {left + "gone/", other, "*.*", false, 0}, cDirCompare::Refusal::NoFolder},
        {"empty pattern", {left, other, "", false, 0}, cDirCompare::Refusal::EmptyPattern},
    };
    for (const Row& row : rows) {
        cDirCompare compare;
        EXPECT_EQ(compare.Start(row.request), row.refusal) << row.name;
        // Running is true exactly when Start made no refusal.
        EXPECT_EQ(compare.Running(), row.refusal == cDirCompare::Refusal::None) << row.name;
    }
    // Only these two refusals are checked for a message text here.
    EXPECT_FALSE(cDirCompare::RefusalText(cDirCompare::Refusal::SameFolder).isEmpty());
    EXPECT_FALSE(cDirCompare::RefusalText(cDirCompare::Refusal::Nested).isEmpty());
}

TEST(DirCompare, RefusesTheSameFolderUnderASecondMount)
{
    // A second mount of a folder is no link: its path resolves to itself, yet every file there is
    // the very file of the first path, and deleting "one side" would delete both.
    const QString left = testFolder("left");
    makeTree(left, {{"a.txt", T}, {"inner/b.txt", T}});
    // The bind mount shows the same folder under a second path that is no link.
    BindMount alias(left);
    DUOPANE_NEED_MOUNT(alias);
    const QString other = alias.path() + '/';
    struct Row {
        const char* name;
        cDirCompare::Request request;
        cDirCompare::Refusal refusal;
    };
    const Row rows[] = {
        {"same folder", {left, other, "*.*", false, 0}, cDirCompare::Refusal::SameFolder},
        {"own subfolder, recursing", {left, other + "inner/", "*.*", true, 0}, cDirCompare::Refusal::Nested},
        {"parent folder, recursing", {other + "inner/", left, "*.*", true, 0}, cDirCompare::Refusal::Nested},
        {"own subfolder, this folder only", {left, other + "inner/", "*.*", false, 0}, cDirCompare::Refusal::None},
    };
    for (const Row& row : rows) {
        cDirCompare compare;
        EXPECT_EQ(compare.Start(row.request), row.refusal) << row.name;
        // StopNow is called for every row, whether Start accepted the request or refused it.
        compare.StopNow();
    }
}

// With 12000 equal files on each side, a full run would list 24000 rows, one per file in each
// identical list. Stopping in the first batch must end the run early and keep what was listed.
TEST(DirCompare, StopEndsAtTheNextSliceAndKeepsWhatWasListed)
{
    const QString left = testFolder("left");
    const QString right = testFolder("right");
    QList<TreeFile> files;
    for (int n = 0; n < 12000; ++n)
        files.append({QStringLiteral("f%1.txt").arg(n, 5, 10, QLatin1Char('0')), T, {}});
    makeTree(left, files);
    makeTree(right, files);
    cDirCompare compare;
    qsizetype listed = 0;
    int finished = 0;
    bool stopped = false;
    QObject::connect(&compare, &cDirCompare::Listed, [&](int, const CompareRecords& rows) {
        listed += rows.size();
        // Stop is asked for from inside the first Listed batch and again for every later batch.
        compare.Stop();
    });
    QObject::connect(&compare, &cDirCompare::Finished, [&](bool s) {
        ++finished;
        stopped = s;
    });
    ASSERT_EQ(compare.Start({left, right, "*.*", false, 0}), cDirCompare::Refusal::None);
    stepToEnd(compare);
    // Finished arrives once, and it reports that the run was stopped.
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(stopped);
    EXPECT_GT(listed, 0);
    EXPECT_LT(listed, 24000);
    // After the end, Step reports that there is no more work.
    EXPECT_FALSE(compare.Step());
}

} // namespace
