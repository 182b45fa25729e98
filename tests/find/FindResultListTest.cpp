// The find window's list under a hundred thousand results arriving in batches while it is sorted:
// the window keeps ticking, the order holds, and the row the user chose stays chosen.
#include "app/find/cFindResultModel.h"
#include "app/find/cMatchLineDelegate.h"
#include "tests/support/TickGapMeter.h"
#include "tests/support/WaitUntil.h"

#include <QItemSelectionModel>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

constexpr int Total = 100000;
constexpr int Batch = 2000;

FindResults batch(int first)
{
    FindResults results;
    for (int i = first; i < first + Batch; ++i) {
        FindResult result;
        result.Folder = QStringLiteral("/data/d%1/").arg(i % 97);
        result.Name = QStringLiteral("f%1.txt").arg((qint64(i) * 7919) % Total, 6, 10, QLatin1Char('0'));
        result.Size = i;
        result.Line = QStringLiteral("a line with the needle in it");
        result.MatchStart = 16;
        result.MatchLength = 6;
        results.append(result);
    }
    return results;
}

TEST(FindResultList, AHundredThousandRowsArriveSortedWithoutFreezingTheWindow)
{
    cFindResultModel model;
    QTreeView view;
    view.setModel(&model);
    view.setItemDelegateForColumn(cFindResultModel::TextColumn, new cMatchLineDelegate(&view));
    view.setUniformRowHeights(true);
    view.setRootIsDecorated(false);
    view.setSortingEnabled(true);
    view.sortByColumn(cFindResultModel::NameColumn, Qt::AscendingOrder);
    view.resize(900, 500);
    view.show();
    model.Append(batch(0));
    model.Flush();
    view.setCurrentIndex(model.index(Batch / 2, 0));
    const QString chosen = model.Result(Batch / 2).Name;

    QList<FindResults> batches;
    for (int first = Batch; first < Total; first += Batch)
        batches.append(batch(first));

    duopane::test::TickGapMeter meter;
    meter.start();
    QTimer feeder;
    QObject::connect(&feeder, &QTimer::timeout, [&] {
        if (!batches.isEmpty())
            model.Append(batches.takeFirst());
    });
    feeder.start(50);   // as often as a search hands results over
    ASSERT_TRUE(duopane::test::waitUntil([&] { return model.rowCount() == Total; }));
    meter.stop();
    // Its own pauses: time spent waiting for a processor taken by others is no fault of the list.
    EXPECT_LT(meter.longestOwnGapMs(), 250) << "longest gap with waits for a processor: " << meter.longestGapMs() << " ms";

    for (int row = 1; row < Total; ++row)
        ASSERT_LE(model.Result(row - 1).Name, model.Result(row).Name) << row;
    EXPECT_EQ(model.Result(view.currentIndex().row()).Name, chosen);
    view.sortByColumn(cFindResultModel::SizeColumn, Qt::DescendingOrder);
    EXPECT_EQ(model.Result(0).Size, Total - 1);
    EXPECT_EQ(model.Result(view.currentIndex().row()).Name, chosen);
}

} // namespace
