/*
 * Tests the ZIP driver cUnZip on archives made by the zip tool, and on archives written by libzip
 * directly for member names the tool will not store. Listing is checked field by field against
 * unzip -v, and against the older listing parsed from the text output of an -l command. Extraction
 * runs through setCommandLine, and its result is read back from ReturnCode, ErrString and OutPut.
 * The cases cover choosing members by pattern and list file, overwriting, unsafe names and links,
 * passwords, a full disk and damaged data, with scripted prompts answering every box and input the
 * driver raises.
 */
#include "archiver/engine/cUnZip.h"

#include "tests/archiver/ArchiveFixture.h"
#include "platform/prompt/SystemMessageBox.h"
#include "tests/support/ScriptedPrompt.h"

#include <QDir>

#include <zip.h>

using namespace duopane::test;
using platform::QuestionKind;

namespace {

class UnZipTest : public ArchiveFixture {
protected:
    // sample.zip from the sample tree, made by zip with folder entries.
    QString makeSampleZip()
    {
        makeSampleTree(QStringLiteral("src"));
        run(QStringLiteral("zip"), {QStringLiteral("-r"), QStringLiteral("-q"), QStringLiteral("../sample.zip"),
                                       QStringLiteral(".")},
            path(QStringLiteral("src")));
        return path(QStringLiteral("sample.zip"));
    }
    // A zip holding members of any name, written through libzip.
    QString craftZip(const QString& name, const QList<QPair<QByteArray, QByteArray>>& members)
    {
        const QString file = path(name);
        int error = 0;
        // Opens the archive for writing, creating the file or emptying an existing one; the error
        // out-parameter is not read.
        zip_t* zip = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        EXPECT_NE(zip, nullptr);
        for (const auto& [member, data] : members) {
            // The last argument, 1, lets libzip free the copied buffer once the source is done
            // with it.
            zip_source_t* source = zip_source_buffer(zip, qstrdup(data.constData()), zip_uint64_t(data.size()), 1);
            // Names are stored as given and flagged as UTF-8, so parent steps and absolute paths
            // reach the archive unchanged.
            EXPECT_GE(zip_file_add(zip, member.constData(), source, ZIP_FL_ENC_UTF_8), 0);
        }
        // Nothing is written to disk until zip_close succeeds.
        EXPECT_EQ(zip_close(zip), 0);
        return file;
    }
    // Returns the index of the member with this folder and name, or -1 if there is none. Folder
    // entries have an empty name.
    int find(const cUnZip& driver, int count, const QString& folder, const QString& name)
    {
        for (int i = 0; i < count; ++i)
            if (driver.FilePath(i) == folder && driver.FileName(i) == name)
                return i;
        return -1;
    }
    cUnZip driver;
};

TEST_F(UnZipTest, LibraryIsFoundAndRecentEnough)
{
    // The loaded library must report a version of at least 80. Background mode is a plain flag
    // that reads back whatever was set.
    EXPECT_GE(driver.Version(), 80);
    EXPECT_FALSE(driver.Running());
    driver.setBackGroundMode(true);
    EXPECT_TRUE(driver.BackGroundMode());
    driver.setBackGroundMode(false);
    EXPECT_FALSE(driver.BackGroundMode());
}

TEST_F(UnZipTest, ListsMembersOfAnArchiveMadeByZip)
{
    const QString archive = makeSampleZip();
    QByteArray verbose;
    // unzip -v gives the reference listing, captured into verbose.
    ASSERT_EQ(run(QStringLiteral("unzip"), {QStringLiteral("-v"), archive}, {}, &verbose), 0);
    EXPECT_TRUE(driver.CheckArchive(archive));
    const int count = driver.SetArcFile(archive);
    int checked = 0;
    // Only member rows are compared. A member row splits into 8 fields (length, method, size,
    // ratio, date, time, CRC, name), starts with a number and has an 8-digit CRC, which drops the
    // header and total lines.
    for (const QByteArray& line : verbose.split('\n')) {
        const QStringList f = QString::fromUtf8(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool number = false;
        if (f.size() == 8)
            f[0].toULongLong(&number);
        if (!number || f[6].size() != 8)
            continue;
        QString name = f[7];
        name.replace(QLatin1Char('/'), QLatin1Char('\\'));
        const int slash = name.lastIndexOf(QLatin1Char('\\'));
        const QString folder = slash < 0 ? QStringLiteral("\\") : name.left(slash + 1);
        const int i = find(driver, count, folder, name.mid(slash + 1));
        ASSERT_GE(i, 0) << qPrintable(name);
        // Sizes are compared in the driver's grouped format, built from the same numbers unzip
        // shows.
        EXPECT_EQ(driver.FileOriginal(i), cArchiverDriver::GroupedSize(f[0].toULongLong())) << qPrintable(name);
        EXPECT_EQ(driver.FilePacked(i), cArchiverDriver::GroupedSize(f[2].toULongLong())) << qPrintable(name);
        // All 32 bits of the CRC, as unzip -v shows them.
        EXPECT_EQ(driver.FileCRC(i), f[6].toUpper()) << qPrintable(name);
        // Any method other than Stored is expected to show as Deflate.
        EXPECT_EQ(driver.FileType(i), f[1] == QLatin1String("Stored") ? QStringLiteral("Stored") : QStringLiteral("Deflate"));
        // unzip shows 2004-03-07; dropping the first two characters and turning dashes into
        // slashes gives 04/03/07, the driver's form.
        EXPECT_EQ(driver.FileDate(i), f[4].mid(2).replace(QLatin1Char('-'), QLatin1Char('/')));
        // unzip shows only hours and minutes, so the driver's time only has to begin with them
        // followed by a colon.
        EXPECT_TRUE(driver.FILETIME(i).startsWith(f[5] + QLatin1Char(':'))) << qPrintable(driver.FILETIME(i));
        ++checked;
    }
    // Every member the driver lists matched one unzip row; the sample holds 6 entries, folder
    // entries included.
    EXPECT_EQ(checked, count);
    EXPECT_EQ(count, 6);
    const int png = find(driver, count, QStringLiteral("docs\\img\\"), QStringLiteral("a.png"));
    ASSERT_GE(png, 0);
    EXPECT_EQ(driver.FileDate(png), QStringLiteral("04/03/07"));
    EXPECT_EQ(driver.FILETIME(png), QStringLiteral("14:05:06"));
    // The full CRC is computed over the 15 bytes of the png file and padded to 8 uppercase hex
    // digits.
    EXPECT_EQ(driver.FileCRC(png), QStringLiteral("%1").arg(crc32(QByteArray("\x89PNG not really", 15)), 8, 16, QLatin1Char('0')).toUpper());
    EXPECT_GE(find(driver, count, QStringLiteral("docs\\"), QString()), 0);
    const int empty = find(driver, count, QStringLiteral("\\"), QStringLiteral("empty.dat"));
    ASSERT_GE(empty, 0);
    // A member of zero length shows an empty original size rather than 0.
    EXPECT_EQ(driver.FileOriginal(empty), QString());
    const int readme = find(driver, count, QStringLiteral("\\"), QStringLiteral("readme.txt"));
    ASSERT_GE(readme, 0);
    EXPECT_TRUE(driver.FileRatio(readme).endsWith(QLatin1String("%")));
    EXPECT_EQ(driver.FileAttr(readme), QStringLiteral("---a"));
}

TEST_F(UnZipTest, OldLibraryListingTextGivesTheSameEntries)
{
    const QString archive = makeSampleZip();
    const int count = driver.SetArcFile(archive);
    cUnZip old;
    // The old path lists by running an -l command and parsing its text output. The counts must
    // agree and the entries must match index by index, so both give the members in the same order.
    old.setCommandLine(QStringLiteral("-l ") + archive);
    ASSERT_EQ(old.ReturnCode(), 0);
    ASSERT_EQ(old.ParseListOutput(old.OutPut()), count);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(old.FilePath(i), driver.FilePath(i));
        EXPECT_EQ(old.FileName(i), driver.FileName(i));
        EXPECT_EQ(old.FileDate(i), driver.FileDate(i));
        EXPECT_EQ(old.FILETIME(i), driver.FILETIME(i));
        EXPECT_EQ(old.FileCRC(i), driver.FileCRC(i));
        EXPECT_EQ(old.FileType(i), driver.FileType(i));
    }
}

TEST_F(UnZipTest, CorruptArchiveWarnsAndListsNothing)
{
    writeFile(QStringLiteral("bad.zip"), "PK\x03\x04 this is not really a zip archive");
    // One box is scripted for the two calls. The first box asked must carry the ZIP Message title
    // and quote the full path.
    prompt().expect(QuestionKind::SystemMessageBox, QStringLiteral("' (corrupted archive) !"), platform::IDOK);
    EXPECT_FALSE(driver.CheckArchive(path(QStringLiteral("bad.zip"))));
    EXPECT_EQ(driver.SetArcFile(path(QStringLiteral("bad.zip"))), 0);
    ASSERT_TRUE(prompt().allAnswered());
    EXPECT_EQ(prompt().asked().first().title, QStringLiteral("ZIP Message"));
    EXPECT_EQ(prompt().asked().first().text,
        QStringLiteral("Can not open '") + path(QStringLiteral("bad.zip")) + QStringLiteral("' (corrupted archive) !"));
}

// options holds the command's switches, and expected lists the files that must end up below out.
struct ExtractCase {
    const char* options;
    const char* list;  // "@" = a list file of docs/*.* and readme.txt
    QStringList expected;
};

class UnZipExtractTest : public UnZipTest, public ::testing::WithParamInterface<ExtractCase> {};

TEST_P(UnZipExtractTest, ExtractsTheChosenMembers)
{
    const ExtractCase c = GetParam();
    const QString archive = makeSampleZip();
    QString list = QString::fromLatin1(c.list);
    if (list == QLatin1String("@")) {
        // The list file holds one pattern per CRLF line, and a name in it may be quoted.
        writeFile(QStringLiteral("DPX1.tmp"), "docs/*.*\r\n\"readme.txt\"\r\n");
        list = QStringLiteral("@") + path(QStringLiteral("DPX1.tmp"));
    }
    // The command line is the options, the archive, the target folder with a trailing slash and
    // the member list, separated by single spaces.
    driver.setCommandLine(QString::fromLatin1(c.options) + QLatin1Char(' ') + archive + QLatin1Char(' ')
        + path(QStringLiteral("out/")) + QLatin1Char(' ') + list);
    EXPECT_EQ(driver.ReturnCode(), 0) << qPrintable(driver.ErrString());
    EXPECT_EQ(filesBelow(path(QStringLiteral("out"))), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Commands, UnZipExtractTest,
    ::testing::Values(
        ExtractCase {"-x -i --j -o", "*.*", {"docs/a.txt", "docs/img/a.png", "empty.dat", "readme.txt"}},
        ExtractCase {"-x -i -j -o", "*.*", {"a.png", "a.txt", "empty.dat", "readme.txt"}},
        ExtractCase {"-x -i --j", "@", {"docs/a.txt", "docs/img/a.png", "readme.txt"}},
        ExtractCase {"-x -i -j", "@", {"a.png", "a.txt", "readme.txt"}},
        ExtractCase {"-x -i --j -o", "*.TXT", {"docs/a.txt", "readme.txt"}},
        ExtractCase {"-x -i --j -o", "docs/img/*.*", {"docs/img/a.png"}}));

TEST_F(UnZipTest, ExtractedContentAndTimeAreKept)
{
    const QString archive = makeSampleZip();
    driver.setCommandLine(QStringLiteral("-x -i --j -o ") + archive + QLatin1Char(' ') + path(QStringLiteral("out/"))
        + QStringLiteral(" *.*"));
    ASSERT_EQ(driver.ReturnCode(), 0);
    EXPECT_EQ(readFile(QStringLiteral("out/docs/a.txt")), readFile(QStringLiteral("src/docs/a.txt")));
    // The file's modification time is restored from the member's stamp of 2004-03-07 14:05:06.
    EXPECT_EQ(QFileInfo(path(QStringLiteral("out/docs/a.txt"))).lastModified(),
        QDateTime(QDate(2004, 3, 7), QTime(14, 5, 6)));
    // OutPut keeps a log that names each extracted member by its slash path.
    EXPECT_TRUE(driver.OutPut().contains(QLatin1String("docs/a.txt")));
}

TEST_F(UnZipTest, ExistingFilesAreKeptWithoutOverwrite)
{
    const QString archive = makeSampleZip();
    writeFile(QStringLiteral("out/readme.txt"), "mine");
    // tail names the archive, out/ and the one member, and both runs share it.
    const QString tail = archive + QLatin1Char(' ') + path(QStringLiteral("out/")) + QStringLiteral(" readme.txt");
    driver.setCommandLine(QStringLiteral("-x -i --j ") + tail);
    // Without -o an existing file stops the run with 0x8007 and its contents stay as they were.
    // With -o the archive's copy replaces it and the run returns 0.
    EXPECT_EQ(driver.ReturnCode(), 0x8007);
    EXPECT_EQ(readFile(QStringLiteral("out/readme.txt")), QByteArray("mine"));
    driver.setCommandLine(QStringLiteral("-x -i --j -o ") + tail);
    EXPECT_EQ(driver.ReturnCode(), 0);
    EXPECT_EQ(readFile(QStringLiteral("out/readme.txt")), readFile(QStringLiteral("src/readme.txt")));
}

TEST_F(UnZipTest, UnknownCommandIsIllegal)
{
    const QString archive = makeSampleZip();
    // A command with an unknown first switch, one with an unknown option after -x, and an empty
    // command each give 0x801C, Illegal command and an empty output.
    for (const QString& command : {QStringLiteral("-q ") + archive, QStringLiteral("-x -Z ") + archive, QString()}) {
        driver.setCommandLine(command);
        EXPECT_EQ(driver.ReturnCode(), 0x801C) << qPrintable(command);
        EXPECT_EQ(driver.ErrString(), QStringLiteral("Illegal command"));
        EXPECT_EQ(driver.OutPut(), QString());
    }
    driver.setCommandLine(QStringLiteral("-x ") + path(QStringLiteral("missing.zip")) + QStringLiteral(" *.*"));
    // A well-formed command on an archive that does not exist gives a different code, 0x8018.
    EXPECT_EQ(driver.ReturnCode(), 0x8018);
}

TEST_F(UnZipTest, FullOutputBufferIsMarked)
{
    const QString archive = makeSampleZip();
    driver.setMaxFileCount(0);  // 324 characters: the listing does not fit
    driver.setCommandLine(QStringLiteral("-l ") + archive);
    EXPECT_EQ(driver.ReturnCode(), 0);
    // The output is cut and ends in a 10-character mark, a newline followed by [More...], so its
    // size is 324 plus 10.
    EXPECT_TRUE(driver.OutPut().endsWith(QLatin1String("\n[More...]")));
    EXPECT_EQ(driver.OutPut().size(), 324 + 10);
}

TEST_F(UnZipTest, UnsafeNamesAreRefusedAndNothingLeavesTheTarget)
{
    // Three names try to leave the target: one step up, an absolute path, and a climb through a/.
    // Only ok.txt stays inside.
    const QString archive = craftZip(QStringLiteral("evil.zip"),
        {{"../escaped.txt", "up"}, {"/tmp/absolute-duopane.txt", "abs"}, {"a/../../escaped2.txt", "up"},
            {"ok.txt", "fine"}});
    // box/out is the target, so one step up from it lands in box; listing box catches any member
    // that escaped.
    QDir().mkpath(path(QStringLiteral("box/out")));
    driver.setCommandLine(QStringLiteral("-x -i --j -o ") + archive + QLatin1Char(' ') + path(QStringLiteral("box/out/"))
        + QStringLiteral(" *.*"));
    // Refusing members gives 0x800D, while the member that stays inside is still extracted.
    EXPECT_EQ(driver.ReturnCode(), 0x800D);
    EXPECT_EQ(filesBelow(path(QStringLiteral("box"))), QStringList {QStringLiteral("out/ok.txt")});
    // The absolute member must not appear at its literal path either.
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/absolute-duopane.txt")));
}

TEST_F(UnZipTest, LinksLeadingOutAreRefused)
{
    writeFile(QStringLiteral("outside/secret.txt"), "secret");
    QDir().mkpath(path(QStringLiteral("links")));
    // up and etc point outside the target, one by a relative climb and one by an absolute path,
    // while good points at a file beside it.
    ASSERT_TRUE(QFile::link(QStringLiteral("../outside"), path(QStringLiteral("links/up"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("/etc"), path(QStringLiteral("links/etc"))));
    writeFile(QStringLiteral("links/inside.txt"), "in");
    ASSERT_TRUE(QFile::link(QStringLiteral("inside.txt"), path(QStringLiteral("links/good"))));
    // --symlinks stores the three links as links rather than as the files they point at.
    run(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("--symlinks"), QStringLiteral("../links.zip"),
                                   QStringLiteral("up"), QStringLiteral("etc"), QStringLiteral("good"),
                                   QStringLiteral("inside.txt")},
        path(QStringLiteral("links")));
    driver.setCommandLine(QStringLiteral("-x -i --j -o ") + path(QStringLiteral("links.zip")) + QLatin1Char(' ')
        + path(QStringLiteral("out/")) + QStringLiteral(" *.*"));
    // The two outward links are not created as links and the run gives 0x800D, while good still
    // becomes a link that resolves to out/inside.txt.
    EXPECT_EQ(driver.ReturnCode(), 0x800D);
    EXPECT_FALSE(QFileInfo(path(QStringLiteral("out/up"))).isSymLink());
    EXPECT_FALSE(QFileInfo(path(QStringLiteral("out/etc"))).isSymLink());
    EXPECT_EQ(QFileInfo(path(QStringLiteral("out/good"))).symLinkTarget(), path(QStringLiteral("out/inside.txt")));
}

TEST_F(UnZipTest, EncryptedMemberNeedsTheRightPassword)
{
    writeFile(QStringLiteral("src/secret.txt"), "the treasure is buried here");
    run(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-P"), QStringLiteral("right"),
                                   QStringLiteral("../locked.zip"), QStringLiteral("secret.txt")},
        path(QStringLiteral("src")));
    const QString command = QStringLiteral("-x -i --j -o ") + path(QStringLiteral("locked.zip")) + QLatin1Char(' ')
        + path(QStringLiteral("out/")) + QStringLiteral(" *.*");
    // The first input names the member and is answered 1 with a wrong password. The driver then
    // asks again, saying the password is not correct, and answering 2 there ends the run with
    // 0x8007 and no file.
    prompt().expect(QuestionKind::InputBox, QStringLiteral("secret.txt"), 1, QStringLiteral("wrong"));
    prompt().expect(QuestionKind::InputBox, QStringLiteral("not correct"), 2);
    driver.setCommandLine(command);
    EXPECT_EQ(driver.ReturnCode(), 0x8007);
    EXPECT_FALSE(exists(QStringLiteral("out/secret.txt")));
    EXPECT_TRUE(prompt().allAnswered());

    // Answered with the right password at the first ask, the member extracts with its content and
    // there is no second ask.
    prompt().expect(QuestionKind::InputBox, QStringLiteral("secret.txt"), 1, QStringLiteral("right"));
    driver.setCommandLine(command);
    EXPECT_EQ(driver.ReturnCode(), 0) << qPrintable(driver.ErrString());
    EXPECT_EQ(readFile(QStringLiteral("out/secret.txt")), QByteArray("the treasure is buried here"));
    EXPECT_TRUE(prompt().allAnswered());
}

// The archive checks a password by one byte, so about one wrong password in 256 opens the member.
TEST_F(UnZipTest, AWrongPasswordThatPassesTheCheckByteIsAskedAgain)
{
    // The secret is 50 copies of a 49-byte line, 2450 bytes in all.
    const QByteArray secret = QByteArray("the treasure is buried under the third palm tree\n").repeated(50);
    writeFile(QStringLiteral("src/secret.txt"), secret);
    run(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-P"), QStringLiteral("right"),
                                   QStringLiteral("../locked.zip"), QStringLiteral("secret.txt")},
        path(QStringLiteral("src")));
    QString lucky;  // wrong, yet it opens the member
    // libzip is used directly to search for a wrong password that it accepts.
    zip_t* zip = zip_open(QFile::encodeName(path(QStringLiteral("locked.zip"))).constData(), ZIP_RDONLY, nullptr);
    ASSERT_NE(zip, nullptr);
    // The loop stops at the first guess that opens the member; 100000 tries leave a wide margin.
    for (int i = 0; lucky.isEmpty() && i < 100000; ++i) {
        const QByteArray guess = "guess" + QByteArray::number(i);
        if (zip_file_t* file = zip_fopen_encrypted(zip, "secret.txt", 0, guess.constData())) {
            zip_fclose(file);
            lucky = QString::fromLatin1(guess);
        }
    }
    zip_close(zip);
    ASSERT_FALSE(lucky.isEmpty());
    const QString command = QStringLiteral("-x -i --j -o ") + path(QStringLiteral("locked.zip")) + QLatin1Char(' ')
        + path(QStringLiteral("out/")) + QStringLiteral(" *.*");

    // Told it is not correct, the user types the right one.
    prompt().expect(QuestionKind::InputBox, QStringLiteral("secret.txt"), 1, lucky);
    // Although the lucky guess opens the member, the driver still asks again saying not correct,
    // and the right password then extracts the whole secret.
    prompt().expect(QuestionKind::InputBox, QStringLiteral("not correct"), 1, QStringLiteral("right"));
    driver.setCommandLine(command);
    EXPECT_EQ(driver.ReturnCode(), 0) << qPrintable(driver.ErrString());
    EXPECT_EQ(readFile(QStringLiteral("out/secret.txt")), secret);
    EXPECT_TRUE(prompt().allAnswered());

    // Typed twice all the same, it is taken: what the member then gives is a damaged member, kept nowhere.
    QFile::remove(path(QStringLiteral("out/secret.txt")));
    prompt().expect(QuestionKind::InputBox, QStringLiteral("secret.txt"), 1, lucky);
    prompt().expect(QuestionKind::InputBox, QStringLiteral("not correct"), 1, lucky);
    driver.setCommandLine(command);
    EXPECT_NE(driver.ReturnCode(), 0);
    EXPECT_NE(driver.ReturnCode(), 0x8007);
    EXPECT_FALSE(exists(QStringLiteral("out/secret.txt")));
    EXPECT_TRUE(prompt().allAnswered());
}

TEST_F(UnZipTest, MemberLargerThanTheFreeSpaceIsNotExtracted)
{
    QString reason;
    // The test needs a 4 MB tmpfs mounted at small; when that cannot be done, it is skipped with
    // the reason given.
    if (!mountTmpfs(QStringLiteral("small"), QStringLiteral("4m"), &reason))
        GTEST_SKIP() << qPrintable(reason);
    // An 8 MiB member cannot fit in 4 MB, while small.txt can.
    writeFile(QStringLiteral("src/big.bin"), QByteArray(8 * 1024 * 1024, 'z'));
    writeFile(QStringLiteral("src/small.txt"), "small");
    run(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("../big.zip"), QStringLiteral("big.bin"),
                                   QStringLiteral("small.txt")},
        path(QStringLiteral("src")));
    driver.setCommandLine(QStringLiteral("-x -i --j -o ") + path(QStringLiteral("big.zip")) + QLatin1Char(' ')
        + path(QStringLiteral("small/")) + QStringLiteral(" *.*"));
    // The run gives 0x8005 with its message and leaves no partial big.bin behind.
    EXPECT_EQ(driver.ReturnCode(), 0x8005);
    EXPECT_EQ(driver.ErrString(), QStringLiteral("Not enough disk space to extract file"));
    EXPECT_FALSE(exists(QStringLiteral("small/big.bin")));
}

} // namespace

namespace {

TEST_F(UnZipTest, DamagedMemberDataIsACrcErrorAndLeavesNoFile)
{
    writeFile(QStringLiteral("src/plain.txt"), QByteArray("0123456789abcdef").repeated(64));
    // -0 stores the member uncompressed, so its bytes appear in the archive exactly as written.
    run(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-0"), QStringLiteral("../plain.zip"),
                                   QStringLiteral("plain.txt")},
        path(QStringLiteral("src")));
    QFile file(path(QStringLiteral("plain.zip")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray data = file.readAll();
    // The data is 64 copies of 16 bytes, 1024 in all, and the first copy starts the member data,
    // so 100 bytes in is inside it. Flipping bits there changes the content but not the stored
    // CRC.
    const qsizetype at = data.indexOf("0123456789abcdef") + 100;
    data[at] = char(data[at] ^ 0x55);
    file.seek(0);
    file.write(data);
    file.close();
    driver.setCommandLine(QStringLiteral("-x -i --j -o ") + path(QStringLiteral("plain.zip")) + QLatin1Char(' ')
        + path(QStringLiteral("out/")) + QStringLiteral(" *.*"));
    // The mismatch gives 0x800C with Archive file CRC error, and no file is left in out.
    EXPECT_EQ(driver.ReturnCode(), 0x800C);
    EXPECT_EQ(driver.ErrString(), QStringLiteral("Archive file CRC error"));
    EXPECT_FALSE(exists(QStringLiteral("out/plain.txt")));
}

} // namespace
