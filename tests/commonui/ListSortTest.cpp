// The column sort by kind: dates, numbers with an optional "$", texts without regard to case.
#include "common/ui/KeyedListModel.h"
#include "common/ui/KeyedListView.h"
#include "common/ui/mmListSort.h"
#include "common/ui/mmListView.h"

#include <QDateTime>
#include <QHeaderView>
#include <QLocale>
#include <QCoreApplication>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using mmListSort::SortColumn;

// A list whose item keys are "k0", "k1", … in the order added, column 1 holding the texts.
void fill(KeyedListView& view, const std::vector<QString>& texts)
{
    // Column 0 holds "item N" and column 1 holds the text under test, so every sort in this file
    // is by column 1.
    view.AddColumn("Name", "Name", 100);
    view.AddColumn("Value", "Value", 100);
    for (size_t i = 0; i < texts.size(); ++i) {
        // Add takes the key and the column-0 text and returns the new row, which is then used to
        // set column 1.
        const int row = view.ListItems().Add("k" + QString::number(i), "item " + QString::number(i));
        view.ListItems().SetText(row, 1, texts[i]);
    }
}

// Joins the keys in their current row order with single blanks, e.g. "k1 k3 k2 k0". An empty list
// gives "".
std::string keyOrder(const KeyedListView& view)
{
    std::string order;
    for (int row = 0; row < view.ListItems().Count(); ++row)
        order += (row ? " " : "") + view.ListItems().Key(row).toStdString();
    return order;
}

// Formats the moment the way the system locale shows short dates and times, so the date cases hold
// under any locale the tests run in.
QString shortDateTime(int year, int month, int day, int hour, int minute)
{
    const QLocale locale = QLocale::system();
    const QDateTime when(QDate(year, month, day), QTime(hour, minute));
    return locale.toString(when.date(), QLocale::ShortFormat) + ' ' + locale.toString(when.time(), QLocale::ShortFormat);
}

struct SortCase {
    const char* name;
    int kind;
    // 0 sorts ascending and 1 descending; DateOtherOrderAscends shows that any other value
    // ascends.
    int order;
    std::vector<QString> texts;
    const char* expected;
};

class ColumnSort : public ::testing::TestWithParam<SortCase> {};

TEST_P(ColumnSort, PutsItemsInOrder)
{
    const SortCase& c = GetParam();
    KeyedListView view;
    fill(view, c.texts);
    QString error;
    EXPECT_TRUE(SortColumn(view, 1, c.kind, c.order, &error)) << error.toStdString();
    EXPECT_EQ(keyOrder(view), c.expected);
    // After a successful sort the view records the column and the order it was given.
    EXPECT_EQ(view.SortKey(), 1);
    EXPECT_EQ(view.SortOrder(), c.order);
}

std::vector<QString> dates()
{
    // By value: k1 (1998), k3 (2005), k2 (9:30 on the 2021 day), k0 (10:00 on the same day).
    // Ascending order is therefore "k1 k3 k2 k0", and two texts on the same day are told apart by
    // their time.
    return {shortDateTime(2021, 3, 4, 10, 0), shortDateTime(1998, 12, 31, 23, 59), shortDateTime(2021, 3, 4, 9, 30),
            shortDateTime(2005, 7, 1, 0, 0)};
}

// NumberWithDollar reads -2, 3, 12.5, 100 and 1234 (the "$", a blank after it and the group comma
// are all accepted), giving "k4 k1 k0 k2 k3". The Equal and TextDescending cases show that ties
// keep the order they were added in, even when descending. Kind 2 is no known kind: it still
// reports success and moves nothing.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ColumnSort,
    ::testing::Values(
        SortCase{"DateAscendingEarliestFirst", mmListSort::SortDate, 0, dates(), "k1 k3 k2 k0"},
        SortCase{"DateOrderOneReverses", mmListSort::SortDate, 1, dates(), "k0 k2 k3 k1"},
        SortCase{"DateOtherOrderAscends", mmListSort::SortDate, 7, dates(), "k1 k3 k2 k0"},
        SortCase{"NumberWithDollar", mmListSort::SortNumber, 0, {"$12.5", "3", "$ 100", "1,234", "-2"}, "k4 k1 k0 k2 k3"},
        SortCase{"NumberPaddedDescending", mmListSort::SortNumber, 1, {"      10", "       9", "$0.5"}, "k0 k1 k2"},
        SortCase{"NumberEqualKeepOrder", mmListSort::SortNumber, 0, {"5", "$5", "5.0", "1"}, "k3 k0 k1 k2"},
        SortCase{"TextCaseOnlyDifferentIsEqual", mmListSort::SortText, 0, {"beta", "Alpha", "ALPHA", "alpha"}, "k1 k2 k3 k0"},
        SortCase{"TextDescendingKeepsEqualOrder", mmListSort::SortText, 1, {"alpha", "Beta", "ALPHA", "beta"}, "k1 k3 k0 k2"},
        SortCase{"TextEmptyFirst", mmListSort::SortText, 0, {"b", "", "a"}, "k1 k2 k0"},
        SortCase{"UnknownKindLeavesOrder", 2, 0, {"b", "a", "c"}, "k0 k1 k2"}),
    [](const ::testing::TestParamInfo<SortCase>& info) { return info.param.name; });

struct FailCase {
    const char* name;
    int kind;
    std::vector<QString> texts;
    // Text the error message must contain: the offending cell, or "row 2" when the cell is empty
    // (rows counted from 1).
    const char* culprit;
};

class ColumnSortFailure : public ::testing::TestWithParam<FailCase> {};

TEST_P(ColumnSortFailure, ReportsTheTextAndKeepsTheOrder)
{
    const FailCase& c = GetParam();
    KeyedListView view;
    fill(view, c.texts);
    const std::string before = keyOrder(view);
    QString error;
    EXPECT_FALSE(SortColumn(view, 1, c.kind, 0, &error));
    EXPECT_TRUE(error.contains(c.culprit)) << error.toStdString();
    // A failed sort leaves the rows exactly as they were.
    EXPECT_EQ(keyOrder(view), before);
    // No error text asked for: still false.
    EXPECT_FALSE(SortColumn(view, 1, c.kind, 1));
    EXPECT_EQ(keyOrder(view), before);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ColumnSortFailure,
    ::testing::Values(FailCase{"NumberWithWord", mmListSort::SortNumber, {"3", "12 apples", "1"}, "12 apples"},
                      FailCase{"EmptyNumber", mmListSort::SortNumber, {"3", "", "1"}, "row 2"},
                      FailCase{"DateWithWord", mmListSort::SortDate, {shortDateTime(2020, 1, 1, 1, 1), "yesterday"}, "yesterday"},
                      FailCase{"EmptyDate", mmListSort::SortDate, {shortDateTime(2020, 1, 1, 1, 1), ""}, "row 2"}),
    [](const ::testing::TestParamInfo<FailCase>& info) { return info.param.name; });

TEST(ColumnSortState, SelectionAndKeysFollowTheRows)
{
    KeyedListView view;
    view.SetMultiSelect(true);
    fill(view, {"30", "10", "20"});
    // Row 0 holds "30", which sorts last among 30, 10 and 20, so its selection has to move to row
    // 2.
    mmListView::SetSelected(view.ItemView(), 0, true);
    ASSERT_TRUE(SortColumn(view, 1, mmListSort::SortNumber, 0));
    EXPECT_EQ(keyOrder(view), "k1 k2 k0");
    EXPECT_EQ(mmListView::FirstSelected(view.ItemView()), 2);
    EXPECT_EQ(mmListView::SelectedCount(view.ItemView()), 1);
    // The key, the column-0 text and the selection all travel with their row rather than staying
    // at a position.
    EXPECT_EQ(view.ListItems().Find("k0"), 2);
    EXPECT_EQ(view.ListItems().Text(2, 0), "item 0");
    EXPECT_TRUE(view.DetailsView()->header()->isSortIndicatorShown());
    EXPECT_EQ(view.DetailsView()->header()->sortIndicatorSection(), 1);
}

TEST(ColumnSortState, NothingElseRunsInTheMiddleOfASort)
{
    KeyedListView view;
    std::vector<QString> texts;
    for (int i = 0; i < 5000; ++i)
        texts.push_back(QString::number((i * 7919) % 5000));
    fill(view, texts);
    // A user's click waiting in the event loop comes after the sort, on the sorted list.
    QTimer::singleShot(0, &view, [&view] { view.ListItems().Remove(0); });
    QString error;
    ASSERT_TRUE(SortColumn(view, 1, mmListSort::SortText, 0, &error)) << error.toStdString();
    // Still 5000 rows after SortColumn returns, so the posted removal did not run during the sort.
    ASSERT_EQ(view.ListItems().Count(), 5000);
    EXPECT_EQ(view.ListItems().Key(0), "k0");   // "0" sorts first
    // Only now does the removal run, and it takes out the row that the sort put first.
    QCoreApplication::processEvents();
    ASSERT_EQ(view.ListItems().Count(), 4999);
    EXPECT_NE(view.ListItems().Key(0), "k0");
}

} // namespace
