// The archive browser while a big compressed listing is read: events run, the status counts, Esc
// stops the reading, and closing the window or opening another archive meanwhile is safe.
#include "archiver/engine/ArchiverState.h"
#include "archiver/fArcMain.h"
#include "tests/archiver/BrowserFixture.h"

#include <QAction>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>

using namespace duopane::test;

namespace {

constexpr int members = ArchiveFixture::longArchiveFiles + 1;

class BrowserReadingTest : public BrowserFixture {
protected:
    // Opens the archive with `step` queued to run at the first chance events get; whether it ran
    // before the open returned, that is while the listing was read.
    bool openWithStep(const QString& archive, const std::function<void()>& step)
    {
        bool returned = false;
        bool ranInside = false;
        QTimer::singleShot(0, [&] {
            ranInside = !returned;
            if (ranInside) {
                readingStatus = status();
                step();
            }
        });
        opened = pack->OpenArchive(archive, QString());
        returned = true;
        return ranInside;
    }

    QString readingStatus;  // the status line when the step ran
    bool opened = false;
};

TEST_F(BrowserReadingTest, EventsRunAndTheStatusCountsWhileTheListingIsRead)
{
    const QString archive = makeLongArchive();
    // Busy already: the main window's pack commands stay off while the listing is read.
    bool busyWhileReading = false;
    ASSERT_TRUE(openWithStep(archive, [&] { busyWhileReading = pack->IsBusy(); }));
    EXPECT_TRUE(opened);
    EXPECT_TRUE(busyWhileReading);
    EXPECT_TRUE(readingStatus.startsWith(QStringLiteral("Reading archive... "))) << qPrintable(readingStatus);
    // Read to the end: every member is there.
    EXPECT_TRUE(status().startsWith(QStringLiteral("Archive has %1 files ").arg(members))) << qPrintable(status());
    EXPECT_EQ(rows().size(), members);
    EXPECT_TRUE(pack->IsBusy());
}

TEST_F(BrowserReadingTest, EscStopsTheListingWithTheEntriesReadSoFar)
{
    const QString archive = makeLongArchive();
    ASSERT_TRUE(openWithStep(archive, [] {
        fArcMain* window = fArcMain::Instance();
        QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_Escape);
    }));
    ASSERT_TRUE(opened);
    const QRegularExpressionMatch stopped
        = QRegularExpression(QStringLiteral("^Reading stopped after (\\d+) files$")).match(status());
    ASSERT_TRUE(stopped.hasMatch()) << qPrintable(status());
    const int read = stopped.captured(1).toInt();
    EXPECT_GT(read, 0);
    EXPECT_LT(read, members);
    EXPECT_EQ(rows().size(), read);
    EXPECT_TRUE(pack->IsBusy());
    // The window works on: the commands are back.
    EXPECT_TRUE(action("cmdExtract")->isEnabled());
    EXPECT_TRUE(list()->isEnabled());
}

TEST_F(BrowserReadingTest, ClosingTheWindowDuringTheListingEndsIt)
{
    const QString archive = makeLongArchive();
    QPointer<fArcMain> window;
    ASSERT_TRUE(openWithStep(archive, [&window] {
        window = fArcMain::Instance();
        window->close();
    }));
    // At once, before any more events: the reading is over and the archiver is free.
    EXPECT_FALSE(pack->IsBusy());
    EXPECT_FALSE(TheArchiverState().busy);
    ASSERT_FALSE(window.isNull());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&window] { return window.isNull(); }));
    // And the browser opens again.
    writeFile(QStringLiteral("s/a.txt"), "alpha\n");
    ASSERT_EQ(run(QStringLiteral("tar"), {QStringLiteral("-czf"), path(QStringLiteral("small.tgz")),
                  QStringLiteral("-C"), path(QStringLiteral("s")), QStringLiteral("a.txt")}),
        0);
    ASSERT_NE(open(path(QStringLiteral("small.tgz"))), nullptr);
    EXPECT_EQ(rows(), QStringList {QStringLiteral("a.txt")});
    EXPECT_TRUE(pack->IsBusy());
}

TEST_F(BrowserReadingTest, AnotherOpenDuringTheListingLeavesItAlone)
{
    const QString archive = makeLongArchive();
    writeFile(QStringLiteral("s/a.txt"), "alpha\n");
    ASSERT_EQ(run(QStringLiteral("tar"), {QStringLiteral("-czf"), path(QStringLiteral("small.tgz")),
                  QStringLiteral("-C"), path(QStringLiteral("s")), QStringLiteral("a.txt")}),
        0);
    bool second = false;
    ASSERT_TRUE(openWithStep(archive, [&] { second = pack->OpenArchive(path(QStringLiteral("small.tgz")), QString()); }));
    EXPECT_TRUE(second);
    EXPECT_EQ(TheArchiverState().currentArchive.toStdString(), archive.toStdString());
    EXPECT_TRUE(status().startsWith(QStringLiteral("Archive has %1 files ").arg(members))) << qPrintable(status());
    EXPECT_EQ(rows().size(), members);
}

// Program quit during the listing: the archiver unloads its window while the reading is on the stack.
TEST_F(BrowserReadingTest, UnloadingTheBrowserDuringTheListingIsSafe)
{
    const QString archive = makeLongArchive();
    QPointer<fArcMain> window;
    ASSERT_TRUE(openWithStep(archive, [&] {
        window = fArcMain::Instance();
        fArcMain::UnloadAll();
    }));
    EXPECT_FALSE(TheArchiverState().busy);
    EXPECT_TRUE(QTest::qWaitFor([&window] { return window.isNull(); }));
}

} // namespace
