// compare-bench LEFT RIGHT: opens the comparator on two folders with subfolders, waits until the
// comparison has filled the lists, prints the six list counts and quits.
#include "app/fCompDirs.h"

#include <QApplication>
#include <QCheckBox>
#include <QTreeView>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: compare-bench LEFT RIGHT\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fCompDirs window;
    window.resize(1200, 700);
    window.FirstDir(QString::fromLocal8Bit(argv[1]));
    window.SecondDir(QString::fromLocal8Bit(argv[2]));
    window.findChild<QCheckBox*>(QStringLiteral("chkSubDir"))->setChecked(true);
    QObject::connect(&window, &fCompDirs::ComparisonEnded, &app, [&] {
        for (int n = 0; n < 6; ++n)
            std::printf("%s%d", n ? " " : "", window.findChild<QTreeView*>(QStringLiteral("LVS_%1").arg(n))->model()->rowCount());
        std::printf("\n");
        std::fflush(stdout);
        // Done once the lists are filled; tearing down 400,000 rows is not what is measured.
        std::_Exit(0);
    });
    window.show();
    return app.exec();
}
