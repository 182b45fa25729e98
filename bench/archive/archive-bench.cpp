// archive-bench ARCHIVE TEMP: the seconds from cBrivoPack::OpenArchive of the archive until the
// archive browser shows the rows of its root.
#include "archiver/cBrivoPack.h"
#include "archiver/fArcMain.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTreeView>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Exit codes: 2 for missing arguments, 1 when opening or showing fails, 0 once the seconds are
    // printed.
    if (argc < 3)
        return 2;
    cBrivoPack pack;
    pack.SetTempDir(QString::fromLocal8Bit(argv[2]));
    QWidget parent;
    parent.resize(1200, 900);
    parent.show();
    QElapsedTimer clock;
    clock.start();
    // The clock is already running, so the time includes OpenArchive itself; the second argument
    // is left empty.
    if (!pack.OpenArchive(QString::fromLocal8Bit(argv[1]), QString(), &parent)) {
        std::fprintf(stderr, "archive-bench: the archive did not open\n");
        return 1;
    }
    // This polls for up to 60 seconds while handling events, and stops as soon as the tree named
    // LV1 has a row at its top-left corner.
    const bool shown = QTest::qWaitFor([] {
        fArcMain* window = fArcMain::Instance();
        auto* list = window ? window->findChild<QTreeView*>(QStringLiteral("LV1")) : nullptr;
        return list && list->isVisible() && list->indexAt(QPoint(5, 5)).isValid();
    }, 60000);
    // The time is taken right after the wait ends.
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (!shown) {
        std::fprintf(stderr, "archive-bench: the root's rows were not shown\n");
        return 1;
    }
    std::printf("%.4f\n", seconds);
    return 0;
}
