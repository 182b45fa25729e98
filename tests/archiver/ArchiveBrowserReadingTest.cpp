// The archive browser while a big compressed listing is read on its worker: the window answers at
// once, the status counts, Esc stops the reading, and closing the window or opening another
// archive meanwhile is safe.
#include "archiver/fArcMain.h"
#include "tests/archiver/BrowserFixture.h"
#include "tests/support/WaitUntil.h"

#include <QAction>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTreeView>

using namespace duopane::test;

namespace {

constexpr int members = ArchiveFixture::longArchiveFiles + 1;

class BrowserReadingTest : public BrowserFixture {
protected:
    QString makeSmallArchive()
    {
        writeFile(QStringLiteral("s/a.txt"), "alpha\n");
        EXPECT_EQ(run(QStringLiteral("tar"), {QStringLiteral("-czf"), path(QStringLiteral("small.tgz")),
                      QStringLiteral("-C"), path(QStringLiteral("s")), QStringLiteral("a.txt")}),
            0);
        return path(QStringLiteral("small.tgz"));
    }
};

TEST_F(BrowserReadingTest, TheOpenReturnsAtOnceAndTheStatusCountsWhileTheListingIsRead)
{
    const QString archive = makeLongArchive();
    ASSERT_TRUE(pack->OpenArchive(archive, QString()));
    fArcMain* window = fArcMain::Instance();
    // Busy already: the main window's pack commands stay off while the listing is read.
    EXPECT_TRUE(window->IsReading());
    EXPECT_TRUE(pack->IsBusy());
    EXPECT_TRUE(status().startsWith(QStringLiteral("Reading archive... "))) << qPrintable(status());
    EXPECT_FALSE(window->findChild<QWidget*>(QStringLiteral("tBar1"))->isEnabled());
    // Read to the end: every member is there.
    ASSERT_TRUE(settle());
    EXPECT_TRUE(status().startsWith(QStringLiteral("Archive has %1 files ").arg(members))) << qPrintable(status());
    EXPECT_EQ(rows().size(), members);
    EXPECT_TRUE(pack->IsBusy());
}

TEST_F(BrowserReadingTest, EscStopsTheListingWithTheEntriesReadSoFar)
{
    const QString archive = makeLongArchive();
    ASSERT_TRUE(pack->OpenArchive(archive, QString()));
    fArcMain* window = fArcMain::Instance();
    ASSERT_TRUE(window->IsReading());
    QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_Escape);
    ASSERT_TRUE(settle());
    const QRegularExpressionMatch stopped
        = QRegularExpression(QStringLiteral("^Reading stopped after (\\d+) files$")).match(status());
    ASSERT_TRUE(stopped.hasMatch()) << qPrintable(status());
    const int read = stopped.captured(1).toInt();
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
    ASSERT_TRUE(pack->OpenArchive(archive, QString()));
    QPointer<fArcMain> window = fArcMain::Instance();
    window->close();
    // At once: the reading is over and the archiver is free.
    EXPECT_FALSE(pack->IsBusy());
    ASSERT_FALSE(window.isNull());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(waitUntil([&window] { return window.isNull(); }));
    // And the browser opens again.
    ASSERT_NE(open(makeSmallArchive()), nullptr);
    EXPECT_EQ(rows(), QStringList {QStringLiteral("a.txt")});
    EXPECT_TRUE(pack->IsBusy());
}

TEST_F(BrowserReadingTest, AnotherOpenDuringTheListingReadsTheNewArchive)
{
    const QString archive = makeLongArchive();
    const QString small = makeSmallArchive();
    ASSERT_TRUE(pack->OpenArchive(archive, QString()));
    ASSERT_TRUE(fArcMain::Instance()->IsReading());
    EXPECT_TRUE(pack->OpenArchive(small, QString()));
    ASSERT_TRUE(settle());
    EXPECT_EQ(fArcMain::Instance()->Session().archive.toStdString(), small.toStdString());
    EXPECT_TRUE(status().startsWith(QStringLiteral("Archive has 1 files "))) << qPrintable(status());
    EXPECT_EQ(rows(), QStringList {QStringLiteral("a.txt")});
}

// Program quit during the listing: the archiver unloads its window while the reading goes on.
TEST_F(BrowserReadingTest, UnloadingTheBrowserDuringTheListingIsSafe)
{
    const QString archive = makeLongArchive();
    ASSERT_TRUE(pack->OpenArchive(archive, QString()));
    QPointer<fArcMain> window = fArcMain::Instance();
    fArcMain::UnloadAll();
    EXPECT_FALSE(pack->IsBusy());
    EXPECT_TRUE(window.isNull());
}

} // namespace
