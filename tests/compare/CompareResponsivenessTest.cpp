// Comparing two trees of 200,000 files each in the comparator window: the window goes on answering
// the whole time, and every file lands in its list.
#include "app/compare/cCompareListModel.h"
#include "app/fCompDirs.h"
#include "tests/support/CompareTreePair.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/SlowMount.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TickGapMeter.h"

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QStatusBar>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

#include <memory>

using namespace duopane::test;

namespace {

constexpr int Files = 200000;
constexpr int ResponsiveMs = 250;    // the longest pause a user does not feel as a frozen window
constexpr int Waiting = 600000;      // an upper bound only; the wait ends on the signal

class CompareResponsiveness : public ::testing::Test {
protected:
    // Made once for the whole program: four hundred thousand files take a while even empty.
    static void SetUpTestSuite()
    {
        trees = std::make_unique<TempFolder>(QStringLiteral("/var/tmp/duopane-compare-200k-XXXXXX"));
        made = trees->isValid() && CompareTreePair::Make(trees->path() + "/left", trees->path() + "/right", Files);
    }
    static void TearDownTestSuite() { trees.reset(); }
    void SetUp() override { ASSERT_TRUE(made) << "the two trees could not be made"; }
    void TearDown() override { EXPECT_TRUE(prompt().allAnswered()); }

    static inline std::unique_ptr<TempFolder> trees;
    static inline bool made = false;
};

int rowsOf(fCompDirs& window, int list)
{
    return window.findChild<QTreeView*>(QStringLiteral("LVS_%1").arg(list))->model()->rowCount();
}

TEST_F(CompareResponsiveness, TwoHundredThousandFilesLeaveTheWindowAnswering)
{
    fCompDirs window;
    window.resize(1000, 560);
    window.FirstDir(trees->path() + "/left");
    window.SecondDir(trees->path() + "/right");
    window.findChild<QCheckBox*>(QStringLiteral("chkSubDir"))->setChecked(true);
    // The first comparison starts when the window shows; the one measured is asked for by the
    // button, on a window already drawn.
    QSignalSpy ended(&window, &fCompDirs::ComparisonEnded);
    window.show();
    ASSERT_TRUE(ended.wait(Waiting));
    TickGapMeter meter;
    meter.start();
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdCompare")), Qt::LeftButton);
    ASSERT_TRUE(ended.count() == 2 || ended.wait(Waiting));
    meter.stop();

    const CompareTreePair::Expected expected = CompareTreePair::ExpectedFor(Files);
    EXPECT_EQ(rowsOf(window, cDirCompare::MissingOnRight), expected.missingEachWay);
    EXPECT_EQ(rowsOf(window, cDirCompare::MissingOnLeft), expected.missingEachWay);
    EXPECT_EQ(rowsOf(window, cDirCompare::NewerOnLeft), expected.newerOnLeft);
    EXPECT_EQ(rowsOf(window, cDirCompare::NewerOnRight), 0);
    EXPECT_EQ(rowsOf(window, cDirCompare::IdenticalLeft), expected.identical);
    EXPECT_EQ(rowsOf(window, cDirCompare::IdenticalRight), expected.identical);
    EXPECT_LT(meter.longestOwnGapMs(), ResponsiveMs) << "with the waits for a processor: " << meter.longestGapMs() << " ms";
}

// A folder on a share that answers every stat two seconds late: the roots are checked and read
// off the window's thread, and a folder compared with itself there still gets its answer.
TEST(CompareOnASlowShare, TheWindowAnswersWhileTheRootsAreCheckedAndRead)
{
    TempFolder dir(QStringLiteral("/var/tmp/duopane-compare-slow-XXXXXX"));
    const QString base = dir.path() + u'/';
    QDir().mkpath(base + "share/sub");
    QDir().mkpath(base + "local");
    ASSERT_TRUE(writeFile(base + "share/sub/both.txt", "b"));
    ASSERT_TRUE(writeFile(base + "share/sub/remote.txt", "r"));
    ASSERT_TRUE(writeFile(base + "local/both.txt", "b"));
    SlowMount mount(base + "share", base + "slow", 2000);
    if (!mount.mounted())
        GTEST_SKIP() << mount.skipReason().toStdString();

    fCompDirs window;
    window.resize(1000, 560);
    window.FirstDir(base + "slow/sub");
    window.SecondDir(base + "local");
    QSignalSpy ended(&window, &fCompDirs::ComparisonEnded);
    window.show();   // which starts the comparison
    TickGapMeter meter;
    meter.start();
    ASSERT_TRUE(ended.wait(Waiting));
    EXPECT_EQ(rowsOf(window, cDirCompare::MissingOnRight), 1);
    EXPECT_EQ(rowsOf(window, cDirCompare::MissingOnLeft), 0);
    EXPECT_EQ(rowsOf(window, cDirCompare::IdenticalLeft) + rowsOf(window, cDirCompare::NewerOnLeft)
                  + rowsOf(window, cDirCompare::NewerOnRight), 1);

    window.SecondDir(base + "slow/sub/.");
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("cmdCompare")), Qt::LeftButton);
    ASSERT_TRUE(ended.count() == 2 || ended.wait(Waiting));
    EXPECT_EQ(window.findChild<QStatusBar*>(QStringLiteral("sBar1"))->currentMessage(),
              cDirCompare::RefusalText(cDirCompare::Refusal::SameFolder).toUpper());
    meter.stop();
    EXPECT_LT(meter.longestOwnGapMs(), ResponsiveMs) << "with the waits for a processor: " << meter.longestGapMs() << " ms";
}

} // namespace
