// panel-bench FOLDER [ENTRIES]: the seconds from NavigateTV of the folder until the folder view
// shows its first rows and the status line counts every entry. ENTRIES, when given, is how many
// there are: a folder on a slow file system is then not listed once more just to count them.
#include "folderbrowser/BrivoFolderBrowser.h"
#include "platform/browser/ShellFolderView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int entries = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt()
                                 : int(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).size());
    BrivoFolderBrowser panel;
    panel.resize(800, 600);
    panel.show();
    panel.Activate();
    panel.NavigateTV(QDir::homePath());
    if (!QTest::qWaitFor([&] { return !panel.SelFolder_URL().isEmpty(); }, 10000))
        return 1;
    const QString counted = QStringLiteral("0/%1 OBJECTS SELECTED").arg(entries);
    QElapsedTimer clock;
    clock.start();
    panel.NavigateTV(folder);
    const bool shown = QTest::qWaitFor([&] {
        QAbstractItemView* view = panel.folderView()->itemView();
        return view->indexAt(QPoint(5, 5)).isValid() && panel.StatusText().startsWith(counted);
    }, 600000);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (!shown) {
        std::fprintf(stderr, "panel-bench: the folder was not shown (at %s, status %s)\n",
                     qPrintable(panel.SelFolder_URL()), qPrintable(panel.StatusText()));
        return 1;
    }
    std::printf("%.4f\n", seconds);
    return 0;
}
