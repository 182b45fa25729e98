// Comparing two trees of 200,000 files each in the comparator window: the window goes on answering
// the whole time, and every file lands in its list.
#include "app/compare/cCompareListModel.h"
#include "app/fCompDirs.h"
#include "tests/support/CompareTreePair.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TickGapMeter.h"

#include <QCheckBox>
#include <QPushButton>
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
    EXPECT_LT(meter.longestGapMs(), ResponsiveMs);
}

} // namespace
