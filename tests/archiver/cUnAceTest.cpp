// The ACE driver over UnAce, with archives from a small stored-method ACE writer (no free tool
// creates ACE); unace unpacks the members.
#include "archiver/engine/cUnAce.h"
#include "platform/prompt/SystemMessageBox.h"

#include "tests/archiver/AceWriter.h"
#include "tests/archiver/ArchiveFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <QDir>

using namespace duopane::test;

namespace {

// Each test gets a fresh driver and a sample.ace of four stored members whose paths use
// backslashes. The whole suite is skipped when have() does not find unace.
class UnAceTest : public ArchiveFixture {
protected:
    void SetUp() override
    {
        ArchiveFixture::SetUp();
        if (!have(QStringLiteral("unace")))
            GTEST_SKIP() << "unace is not installed";
        writeFile(QStringLiteral("sample.ace"),
            aceArchive({{"readme.txt", "read me"}, {"docs\\a.txt", "alpha"}, {"docs\\sub\\B.Txt", "bravo"},
                {"a.txt.bak", "old"}}));
    }
    cUnAce driver;
};

TEST_F(UnAceTest, ListsMembersWithTheirOwnDateAndTime)
{
    const QString archive = path(QStringLiteral("sample.ace"));
    ASSERT_TRUE(driver.CheckArchive(archive));
    ASSERT_EQ(driver.SetArcFile(archive), 4);
    EXPECT_EQ(driver.FilePath(1), QStringLiteral("docs\\"));
    EXPECT_EQ(driver.FileName(1), QStringLiteral("a.txt"));
    EXPECT_EQ(driver.FilePath(0), QStringLiteral("\\"));
    EXPECT_EQ(driver.FileDate(0), QStringLiteral("04/03/07"));
    EXPECT_EQ(driver.FILETIME(0), QStringLiteral("17:30:08"));
    EXPECT_EQ(driver.FileType(0), QStringLiteral("STORED"));
    // A stored member reports its original size of 7, the length of read me, and a ratio of 0.0%.
    EXPECT_EQ(driver.FileOriginal(0), QStringLiteral("7"));
    EXPECT_EQ(driver.FileRatio(0), QStringLiteral("0.0%"));
    EXPECT_EQ(driver.FileAttr(0), QStringLiteral("32"));
    // The CRC column is the last four uppercase hex digits of the complemented crc32 of the
    // content. The number is padded with zeros first, so a short number still yields four digits.
    EXPECT_EQ(driver.FileCRC(0), (QStringLiteral("0000") + QString::number(~crc32("read me"), 16).toUpper()).right(4));
}

TEST_F(UnAceTest, PatternChoosesByEnding)
{
    const int count = driver.ACEExtract(path(QStringLiteral("sample.ace")), path(QStringLiteral("out")),
        QStringLiteral("*.TXT"), true);
    // *.TXT picks readme.txt, docs\a.txt and docs\sub\B.Txt whatever their case, but not
    // a.txt.bak, whose name does not end in .txt.
    EXPECT_EQ(count, 3);
    EXPECT_EQ(filesBelow(path(QStringLiteral("out"))), (QStringList {"docs/a.txt", "docs/sub/B.Txt", "readme.txt"}));
    EXPECT_EQ(readFile(QStringLiteral("out/docs/sub/B.Txt")), QByteArray("bravo"));
}

TEST_F(UnAceTest, ListFileChoosesFoldersAndNamesWithOrWithoutFolders)
{
    writeFile(QStringLiteral("DPX6.tmp"), "docs/*.*\r\n");
    const QString list = QStringLiteral("@") + path(QStringLiteral("DPX6.tmp"));
    EXPECT_EQ(driver.ACEExtract(path(QStringLiteral("sample.ace")), path(QStringLiteral("full/")), list, true), 2);
    EXPECT_EQ(filesBelow(path(QStringLiteral("full"))), (QStringList {"docs/a.txt", "docs/sub/B.Txt"}));
    EXPECT_EQ(driver.ACEExtract(path(QStringLiteral("sample.ace")), path(QStringLiteral("flat/")), list, false), 2);
    EXPECT_EQ(filesBelow(path(QStringLiteral("flat"))), (QStringList {"B.Txt", "a.txt"}));
}

TEST_F(UnAceTest, UnsafeNamesAreRefused)
{
    writeFile(QStringLiteral("evil.ace"), aceArchive({{"ok.txt", "fine"}, {"..\\..\\escaped.txt", "pwned"}}));
    // The member climbing two levels up is refused with a box naming it, answered once, and only
    // ok.txt is extracted.
    prompt().expect(platform::QuestionKind::SystemMessageBox, QStringLiteral("escaped.txt"), platform::IDOK);
    // Two levels up from box/in/target is box, so listing box shows any file that escaped.
    QDir().mkpath(path(QStringLiteral("box/in")));
    const int count = driver.ACEExtract(path(QStringLiteral("evil.ace")), path(QStringLiteral("box/in/target")),
        QStringLiteral("*.*"), true);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(filesBelow(path(QStringLiteral("box"))), QStringList {QStringLiteral("in/target/ok.txt")});
    EXPECT_TRUE(prompt().allAnswered());
}

TEST_F(UnAceTest, DamagedArchiveWarns)
{
    writeFile(QStringLiteral("bad.ace"), "not an ace archive at all");
    // CheckArchive fails without a box. Only SetArcFile shows one, titled ACE Message, and it
    // lists nothing.
    EXPECT_FALSE(driver.CheckArchive(path(QStringLiteral("bad.ace"))));
    prompt().expect(platform::QuestionKind::SystemMessageBox, QStringLiteral("(corrupted archive) !"), platform::IDOK);
    EXPECT_EQ(driver.SetArcFile(path(QStringLiteral("bad.ace"))), 0);
    EXPECT_EQ(prompt().asked().value(0).title, QStringLiteral("ACE Message"));
}

} // namespace
