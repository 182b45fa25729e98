// What the listing shows of a member: a ZIP's whole CRC-32, a tar member's time to the second,
// empty columns where the archive keeps nothing, and "./" names at the archive's root.
#include "archiver/engine/cUnTar.h"
#include "archiver/engine/cUnZip.h"

#include "tests/archiver/ArchiveFixture.h"

#include <QFileInfo>

using namespace duopane::test;

namespace {

class ListingColumnsTest : public ArchiveFixture {};

TEST_F(ListingColumnsTest, ZipShowsEveryDigitOfTheCrc)
{
    const QByteArray data = QByteArray("alpha beta gamma\n").repeated(10);
    writeFile(QStringLiteral("src/a.txt"), data);
    run(QStringLiteral("zip"), {QStringLiteral("-q"), path(QStringLiteral("x.zip")), QStringLiteral("a.txt")}, path(QStringLiteral("src")));
    cUnZip driver;
    ASSERT_EQ(driver.SetArcFile(path(QStringLiteral("x.zip"))), 1);
    EXPECT_EQ(driver.FileCRC(0), QStringLiteral("%1").arg(ArchiveFixture::crc32(data), 8, 16, QLatin1Char('0')).toUpper());
    EXPECT_EQ(driver.FileCRC(0).size(), 8);
    EXPECT_FALSE(driver.FilePacked(0).isEmpty());
}

TEST_F(ListingColumnsTest, TarShowsTheSecondAsStoredAndLeavesEmptyWhatItDoesNotKeep)
{
    // An odd second: the DOS time of the old listing could only show the even one before it.
    const QDateTime when(QDate(2021, 6, 5), QTime(10, 20, 31));
    writeFile(QStringLiteral("src/a.txt"), "alpha\n", when);
    run(QStringLiteral("tar"), {QStringLiteral("-cf"), path(QStringLiteral("x.tar")), QStringLiteral("a.txt")}, path(QStringLiteral("src")));
    cUnTar driver;
    ASSERT_EQ(driver.SetArcFile(path(QStringLiteral("x.tar"))), 1);
    EXPECT_EQ(driver.FileDate(0), QStringLiteral("21/06/05"));
    EXPECT_EQ(driver.FILETIME(0), QStringLiteral("10:20:31"));
    EXPECT_EQ(driver.FileOriginal(0), QStringLiteral("6"));
    // A tar keeps no CRC and no packed size: nothing made up is shown for them.
    EXPECT_EQ(driver.FileCRC(0), QString());
    EXPECT_EQ(driver.FilePacked(0), QString());
    EXPECT_EQ(driver.FileRatio(0), QString());
}

TEST_F(ListingColumnsTest, ACompressedSingleFileShowsItsPackedSize)
{
    writeFile(QStringLiteral("a.txt"), QByteArray("alpha\n").repeated(1000));
    run(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("gzip -c a.txt > a.txt.gz")}, path(QString()));
    cUnTar driver;
    ASSERT_EQ(driver.SetArcFile(path(QStringLiteral("a.txt.gz"))), 1);
    EXPECT_EQ(driver.FilePacked(0), cArchiverDriver::GroupedSize(quint64(QFileInfo(path(QStringLiteral("a.txt.gz"))).size())));
    EXPECT_FALSE(driver.FileRatio(0).isEmpty());
}

TEST_F(ListingColumnsTest, DotSlashMembersAreAtTheRootAndExtractThere)
{
    makeSampleTree(QStringLiteral("src"));
    run(QStringLiteral("tar"), {QStringLiteral("czf"), path(QStringLiteral("x.tar.gz")), QStringLiteral("-C"), path(QStringLiteral("src")),
                                   QStringLiteral(".")});
    cUnTar driver;
    const int count = driver.SetArcFile(path(QStringLiteral("x.tar.gz")));
    QStringList shown;
    for (int i = 0; i < count; ++i)
        shown << driver.FilePath(i) + driver.FileName(i);
    shown.sort();
    EXPECT_EQ(shown, (QStringList {"\\empty.dat", "\\readme.txt", "docs\\", "docs\\a.txt", "docs\\img\\", "docs\\img\\a.png"}));
    // What the browser hands over for a member at the root is its bare name.
    writeFile(QStringLiteral("list.txt"), "readme.txt\r\ndocs/img/*.*\r\n");
    driver.setCommandLine(QStringLiteral(" xvfoa ") + path(QStringLiteral("x.tar.gz")) + u' ' + path(QStringLiteral("out/"))
        + QStringLiteral(" @") + path(QStringLiteral("list.txt")));
    ASSERT_EQ(driver.ReturnCode(), 0) << qPrintable(driver.ErrString());
    EXPECT_EQ(filesBelow(path(QStringLiteral("out"))), (QStringList {"docs/img/a.png", "readme.txt"}));
    driver.setCommandLine(QStringLiteral(" xvfo ") + path(QStringLiteral("x.tar.gz")) + u' ' + path(QStringLiteral("all/"))
        + QStringLiteral(" *.*"));
    ASSERT_EQ(driver.ReturnCode(), 0) << qPrintable(driver.ErrString());
    EXPECT_EQ(filesBelow(path(QStringLiteral("all"))), (QStringList {"docs/a.txt", "docs/img/a.png", "empty.dat", "readme.txt"}));
}

} // namespace
