// The unpacker drivers over archives made by the standard tools (RAR by the test's writer):
// listings, extraction of everything, of a list file and of a pattern, and hostile archives.
#include "archiver/engine/cUn7Zip.h"
#include "archiver/engine/cUnARJ.h"
#include "archiver/engine/cUnCab.h"
#include "archiver/engine/cUnIso.h"
#include "archiver/engine/cUnRAR.h"
#include "archiver/engine/cUnTar.h"
#include "archiver/engine/cUnZip.h"

#include "tests/archiver/ArchiveFixture.h"
#include "tests/archiver/RarWriter.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>

#include <functional>
#include <memory>

using namespace duopane::test;

namespace {

struct Kind {
    const char* name;
    // Makes a new driver. Each fixture instance calls it once, so no driver state carries over
    // from one test to the next.
    std::function<std::unique_ptr<cArchiverDriver>()> driver;
    const char* withFolders;     // the extraction command with folder names
    const char* withoutFolders;  // and without them
    // Appended straight after either switch string to answer prompts with yes; empty for the
    // tar-style kinds.
    const char* yesToAll;
    // Shell command run in the source folder; $A is the archive path. Empty: a RAR from the writer.
    const char* make;
    // When true, ListsTheMembers expects 6 entries: the 4 sample files plus the docs and docs/img
    // folders.
    bool keepsFolders = true;    // listing has folder entries
    const char* extension = nullptr;  // the archive's, when not the name
    // The peer extraction, when not bsdtar's: $A the archive, $T the target folder.
    const char* peer = nullptr;
};

// The sample archive's extension is the explicit one when set, else the row name: "txz" gives
// "tar.xz" and "cab" gives "cab".
QString extensionOf(const Kind& k)
{
    return QLatin1String(k.extension ? k.extension : k.name);
}

// Driver factories for Kind::driver. Several rows share one: every tar-style row, cpio and xar all
// use cUnTar.
std::unique_ptr<cArchiverDriver> tar() { return std::make_unique<cUnTar>(); }
std::unique_ptr<cArchiverDriver> rar() { return std::make_unique<cUnRAR>(); }
std::unique_ptr<cArchiverDriver> cab() { return std::make_unique<cUnCab>(); }
std::unique_ptr<cArchiverDriver> arj() { return std::make_unique<cUnARJ>(); }
std::unique_ptr<cArchiverDriver> sevenZip() { return std::make_unique<cUn7Zip>(); }
std::unique_ptr<cArchiverDriver> iso() { return std::make_unique<cUnIso>(); }
std::unique_ptr<cArchiverDriver> zip() { return std::make_unique<cUnZip>(); }

// Each tar-style row has identical switch strings, so ExtractsEverythingWithAndWithoutFolders
// skips its flat pass for them. The rar row has an empty make, so makeArchive builds it with
// RarWriter. Row names double as test-name suffixes, so they use only letters, digits and
// underscores, as gtest requires.
const Kind kinds[] = {
    {"tar", tar, " xvfo", " xvfo", "", "tar -cf \"$A\" readme.txt docs empty.dat"},
    {"tgz", tar, " xvfo", " xvfo", "", "tar -czf \"$A\" readme.txt docs empty.dat"},
    {"tbz", tar, " xvfo", " xvfo", "", "tar -cjf \"$A\" readme.txt docs empty.dat"},
    {"tarZ", tar, " xvfo", " xvfo", "", "tar -cf - readme.txt docs empty.dat | compress -c > \"$A\""},
    {"rar", rar, " -x -u ", " -e -u ", " -y", ""},
    {"cab", cab, " -x -v", " -x -v -j", " -o", "gcab -c \"$A\" readme.txt docs/a.txt docs/img/a.png empty.dat", false},
    {"arj", arj, " x -i- -y+ -!@", " e -i- -y+ -!@", " -y+", "arj a -r -y \"$A\" '*' > /dev/null", false},
    {"sevenzip", sevenZip, " -x", " -e", " -y", "7z a -bd \"$A\" readme.txt docs empty.dat > /dev/null", true, "7z"},
    {"sevenzip_ppmd_bcj", sevenZip, " -x", " -e", " -y",
        "7z a -bd -m0=BCJ -m1=PPMd -mb0:1 \"$A\" readme.txt docs empty.dat > /dev/null", true, "7z",
        // PPMd behind BCJ is more than bsdtar 3.6 unpacks right: 7z itself is the peer.
        "7z x -bd -y -o\"$T\" \"$A\" > /dev/null"},
    {"sevenzip_bcj2", sevenZip, " -x", " -e", " -y",
        "7z a -bd -m0=BCJ2 -m1=LZMA -m2=LZMA -m3=LZMA -mb0:1 -mb0s1:2 -mb0s2:3 \"$A\" readme.txt docs empty.dat > /dev/null",
        true, "7z"},
    {"txz", tar, " xvfo", " xvfo", "", "tar -cJf \"$A\" readme.txt docs empty.dat", true, "tar.xz"},
    {"tzst", tar, " xvfo", " xvfo", "", "tar --zstd -cf \"$A\" readme.txt docs empty.dat", true, "tar.zst"},
    {"tlz4", tar, " xvfo", " xvfo", "", "tar -I lz4 -cf \"$A\" readme.txt docs empty.dat", true, "tar.lz4"},
    {"tlz", tar, " xvfo", " xvfo", "", "tar --lzip -cf \"$A\" readme.txt docs empty.dat", true, "tar.lz"},
    {"tlzma", tar, " xvfo", " xvfo", "", "tar --lzma -cf \"$A\" readme.txt docs empty.dat", true, "tar.lzma"},
    {"iso", iso, " -x", " -e", " -y", "genisoimage -quiet -J -R -o \"$A\" .", true},
    {"cpio", tar, " xvfo", " xvfo", "", "find readme.txt docs empty.dat | cpio -o -H newc --quiet > \"$A\"", true},
    {"xar", tar, " xvfo", " xvfo", "", "bsdtar --format xar -cf \"$A\" readme.txt docs empty.dat", true},
    {"jar", zip, " -x -i --j", " -x -i -j", " -o", "zip -q -r \"$A\" readme.txt docs empty.dat", true},
};

// The sample tree's files, kept in sorted order so they compare directly with filesBelow and with
// the sorted listings.
const QStringList sampleFiles {"docs/a.txt", "docs/img/a.png", "empty.dat", "readme.txt"};

class KindTest : public ArchiveFixture, public ::testing::WithParamInterface<Kind> {
protected:
    // Builds the sample tree in src/ and packs it into sample.<extension> in the work folder. When
    // make is empty, RarWriter builds the archive. Otherwise make runs through sh inside src/,
    // with $A replaced by the archive path.
    QString makeArchive()
    {
        const Kind& k = GetParam();
        makeSampleTree(QStringLiteral("src"));
        const QString archive = path(QStringLiteral("sample.") + extensionOf(k));
        if (QByteArray(k.make).isEmpty()) {
            QList<RarWriter::Member> members;
            // Folder entries carry mode 040755, the directory bit plus rwxr-xr-x. This gives the
            // RAR the same six entries that a folder-keeping tool writes.
            members << RarWriter::Member {"docs", {}, 040755};
            members << RarWriter::Member {"docs/img", {}, 040755};
            for (const QString& f : sampleFiles)
                members << RarWriter::Member {f.toUtf8(), readFile(QStringLiteral("src/") + f)};
            writeFile(QStringLiteral("sample.rar"), RarWriter::archive(members));
        } else {
            QString script = QString::fromLatin1(k.make);
            script.replace(QLatin1String("$A"), archive);
            run(QStringLiteral("sh"), {QStringLiteral("-c"), script}, path(QStringLiteral("src")));
        }
        return archive;
    }
    // Created from the current row's factory while the fixture is built, before the test body
    // runs.
    std::unique_ptr<cArchiverDriver> driver = GetParam().driver();
};

TEST_P(KindTest, ListsTheMembers)
{
    const QString archive = makeArchive();
    ASSERT_TRUE(driver->CheckArchive(archive));
    // SetArcFile returns the entry count, folders included. Entries with an empty FileName are
    // folders and are skipped below.
    const int count = driver->SetArcFile(archive);
    QStringList files;
    for (int i = 0; i < count; ++i) {
        if (driver->FileName(i).isEmpty())
            continue;
        // FilePath is a lone backslash for the root and otherwise ends in a backslash, so the two
        // parts join directly. For example, FilePath "docs\img\" plus FileName "a.png" becomes
        // "docs/img/a.png" after the replace.
        QString name = driver->FilePath(i) == QLatin1String("\\") ? QString() : driver->FilePath(i);
        name += driver->FileName(i);
        files << name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const QByteArray data = readFile(QStringLiteral("src/") + files.last());
        // Sizes come back as display strings, so the expected size is formatted the same way
        // through GroupedSize.
        EXPECT_EQ(driver->FileOriginal(i), cArchiverDriver::GroupedSize(quint64(data.size()))) << qPrintable(name);
        // Each file must carry the sample stamp 2004-03-07 14:05:06, shown as yy/mm/dd and
        // hh:mm:ss. Only the cab kind's empty.dat entry is exempt.
        if (QLatin1String(GetParam().name) != QLatin1String("cab") || files.last() != QLatin1String("empty.dat")) {
            EXPECT_EQ(driver->FileDate(i), QStringLiteral("04/03/07")) << qPrintable(name);
            EXPECT_EQ(driver->FILETIME(i), QStringLiteral("14:05:06")) << qPrintable(name);
        }
    }
    files.sort();
    EXPECT_EQ(files, sampleFiles);
    // Kinds without folder entries (cab and arj) only have to list the four files.
    if (GetParam().keepsFolders) {
        EXPECT_EQ(count, 6);
    }
}

TEST_P(KindTest, ExtractsEverythingWithAndWithoutFolders)
{
    const QString archive = makeArchive();
    const Kind& k = GetParam();
    const QString suffix = QString::fromLatin1(k.yesToAll);
    // Extracts everything into full/ with folders kept. The target's trailing slash and the "*.*"
    // mask are both part of the command line.
    driver->setCommandLine(QString::fromLatin1(k.withFolders) + suffix + QLatin1Char(' ') + archive + QLatin1Char(' ')
        + path(QStringLiteral("full/")) + QStringLiteral(" *.*"));
    ASSERT_EQ(driver->ReturnCode(), 0) << qPrintable(driver->ErrString());
    EXPECT_EQ(filesBelow(path(QStringLiteral("full"))), sampleFiles);
    for (const QString& f : sampleFiles)
        EXPECT_EQ(readFile(QStringLiteral("full/") + f), readFile(QStringLiteral("src/") + f)) << qPrintable(f);
    // Extraction must restore the member's modification time, not leave the time of writing.
    EXPECT_EQ(QFileInfo(path(QStringLiteral("full/docs/a.txt"))).lastModified(),
        QDateTime(QDate(2004, 3, 7), QTime(14, 5, 6)));
    if (QByteArray(k.withFolders) == k.withoutFolders)
        return;  // TAR always keeps folder names
    driver->setCommandLine(QString::fromLatin1(k.withoutFolders) + suffix + QLatin1Char(' ') + archive + QLatin1Char(' ')
        + path(QStringLiteral("flat/")) + QStringLiteral(" *.*"));
    ASSERT_EQ(driver->ReturnCode(), 0) << qPrintable(driver->ErrString());
    // Without folders, every file lands directly in flat/. The four base names do not clash, so
    // all four are expected.
    EXPECT_EQ(filesBelow(path(QStringLiteral("flat"))),
        (QStringList {"a.png", "a.txt", "empty.dat", "readme.txt"}));
}

// bsdtar -tvf: mode, links, owner, group, size, month, day, time or year, name. Files only.
QMap<QString, QString> bsdtarFiles(const QByteArray& listing)
{
    // Maps each file name in bsdtar's verbose listing to its grouped size. Lines with fewer than
    // nine fields are skipped, and so are directory lines, whose mode starts with d. The name is
    // field nine onward, rejoined, with any leading "./" removed. For example, "-rw-r--r-- 0 u g
    // 10 Mar 7 2004 ./readme.txt" gives readme.txt → GroupedSize(10).
    QMap<QString, QString> files;
    for (const QByteArray& line : listing.split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 9 || parts[0].startsWith('d'))
            continue;
        QString name = QString::fromUtf8(parts.mid(8).join(' '));
        while (name.startsWith(QLatin1String("./")))
            name.remove(0, 2);
        files.insert(name, cArchiverDriver::GroupedSize(parts[4].toULongLong()));
    }
    return files;
}

// What we list and what we extract agree with bsdtar on the same archive, byte for byte.
TEST_P(KindTest, AgreesWithBsdtar)
{
    const QString archive = makeArchive();
    QByteArray listing;
    // A kind that bsdtar cannot list is skipped rather than failed.
    if (run(QStringLiteral("bsdtar"), {QStringLiteral("-tvf"), archive}, {}, &listing) != 0)
        GTEST_SKIP() << "bsdtar does not read this kind";
    QMap<QString, QString> ours;
    const int count = driver->SetArcFile(archive);
    for (int i = 0; i < count; ++i) {
        if (driver->FileName(i).isEmpty())
            continue;
        const QString folder = driver->FilePath(i) == QLatin1String("\\") ? QString() : driver->FilePath(i);
        // Our listing is keyed the same way as bsdtarFiles: the slash-separated path from the
        // root, mapped to the grouped original size.
        ours.insert(QString(folder + driver->FileName(i)).replace(u'\\', u'/'), driver->FileOriginal(i));
    }
    EXPECT_EQ(ours, bsdtarFiles(listing));
    const Kind& k = GetParam();
    driver->setCommandLine(QString::fromLatin1(k.withFolders) + QString::fromLatin1(k.yesToAll) + u' ' + archive + u' '
        + path(QStringLiteral("ours/")) + QStringLiteral(" *.*"));
    ASSERT_EQ(driver->ReturnCode(), 0) << qPrintable(driver->ErrString());
    // peer/ is made beforehand, so either extractor writes into a folder that already exists.
    QDir().mkpath(path(QStringLiteral("peer")));
    // Only the sevenzip_ppmd_bcj row sets peer. Every other row is compared against bsdtar -xf
    // into peer/.
    if (k.peer) {
        QString script = QString::fromLatin1(k.peer);
        script.replace(QLatin1String("$A"), archive).replace(QLatin1String("$T"), path(QStringLiteral("peer")));
        ASSERT_EQ(run(QStringLiteral("sh"), {QStringLiteral("-c"), script}), 0);
    } else {
        ASSERT_EQ(run(QStringLiteral("bsdtar"), {QStringLiteral("-xf"), archive, QStringLiteral("-C"), path(QStringLiteral("peer"))}), 0);
    }
    const QStringList files = filesBelow(path(QStringLiteral("peer")));
    // The peer's extraction is the reference: the same set of files, and the same bytes in each
    // one.
    EXPECT_EQ(filesBelow(path(QStringLiteral("ours"))), files);
    for (const QString& f : files)
        EXPECT_EQ(readFile(QStringLiteral("ours/") + f), readFile(QStringLiteral("peer/") + f)) << qPrintable(f);
}

TEST_P(KindTest, ExtractsAListFileAndAPattern)
{
    const QString archive = makeArchive();
    const Kind& k = GetParam();
    // The list file uses CRLF line ends and holds a folder wildcard line and a quoted name. The
    // expected result below is docs/img/a.png and readme.txt only.
    writeFile(QStringLiteral("DPX2.tmp"), "docs/img/*.*\r\n\"readme.txt\"\r\n");
    // "@" followed by the list file's path takes the place of the mask, so members are chosen by
    // the file's lines.
    driver->setCommandLine(QString::fromLatin1(k.withFolders) + QLatin1Char(' ') + archive + QLatin1Char(' ')
        + path(QStringLiteral("listed/")) + QStringLiteral(" @") + path(QStringLiteral("DPX2.tmp")));
    ASSERT_EQ(driver->ReturnCode(), 0) << qPrintable(driver->ErrString());
    EXPECT_EQ(filesBelow(path(QStringLiteral("listed"))), (QStringList {"docs/img/a.png", "readme.txt"}));
    driver->setCommandLine(QString::fromLatin1(k.withFolders) + QLatin1Char(' ') + archive + QLatin1Char(' ')
        + path(QStringLiteral("pattern/")) + QStringLiteral(" *.TXT"));
    ASSERT_EQ(driver->ReturnCode(), 0) << qPrintable(driver->ErrString());
    EXPECT_EQ(filesBelow(path(QStringLiteral("pattern"))), (QStringList {"docs/a.txt", "readme.txt"}));
}

TEST_P(KindTest, UnknownCommandIsIllegalAndMissingArchiveCannotOpen)
{
    const QString archive = makeArchive();
    // An unknown switch letter must give code 0x801C together with the text "Illegal command".
    driver->setCommandLine(QStringLiteral("-Q ") + archive);
    EXPECT_EQ(driver->ReturnCode(), 0x801C);
    EXPECT_EQ(driver->ErrString(), QStringLiteral("Illegal command"));
    driver->setCommandLine(QString::fromLatin1(GetParam().withFolders) + QLatin1Char(' ')
        + path(QStringLiteral("none.bin")) + QLatin1Char(' ') + path(QStringLiteral("out/")) + QStringLiteral(" *.*"));
    // An archive path that does not exist gives code 0x8018, and CheckArchive rejects it as well.
    EXPECT_EQ(driver->ReturnCode(), 0x8018);
    EXPECT_FALSE(driver->CheckArchive(path(QStringLiteral("none.bin"))));
}

TEST_P(KindTest, MemberLargerThanTheFreeSpaceIsNotExtracted)
{
    QString reason;
    // The target is a 4 MiB tmpfs. When mounting is refused, the test is skipped with the reason.
    if (!mountTmpfs(QStringLiteral("small"), QStringLiteral("4m"), &reason))
        GTEST_SKIP() << qPrintable(reason);
    const Kind& k = GetParam();
    // readme.txt is 6 MiB (6291456 bytes), more than the 4194304 bytes the mount holds. The other
    // files are one byte or empty, so only readme.txt cannot fit.
    writeFile(QStringLiteral("src/readme.txt"), QByteArray(6 * 1024 * 1024, 'r'));
    writeFile(QStringLiteral("src/docs/a.txt"), "a");
    writeFile(QStringLiteral("src/docs/img/a.png"), "p");
    writeFile(QStringLiteral("src/empty.dat"), "");
    const QString archive = path(QStringLiteral("big.") + extensionOf(k));
    if (QByteArray(k.make).isEmpty()) {
        // The RAR variant holds readme.txt alone, which is the member that must be refused.
        writeFile(QStringLiteral("big.rar"), RarWriter::archive({{"readme.txt", readFile(QStringLiteral("src/readme.txt"))}}));
    } else {
        QString script = QString::fromLatin1(k.make);
        run(QStringLiteral("sh"), {QStringLiteral("-c"), script.replace(QLatin1String("$A"), archive)},
            path(QStringLiteral("src")));
    }
    driver->setCommandLine(QString::fromLatin1(k.withFolders) + QString::fromLatin1(k.yesToAll) + QLatin1Char(' ')
        + archive + QLatin1Char(' ') + path(QStringLiteral("small/")) + QStringLiteral(" *.*"));
    // The run must end with code 0x8005 and the disk-space message, and leave no readme.txt in
    // small/.
    EXPECT_EQ(driver->ReturnCode(), 0x8005);
    EXPECT_EQ(driver->ErrString(), QStringLiteral("Not enough disk space to extract file"));
    EXPECT_FALSE(exists(QStringLiteral("small/readme.txt")));
}

// Each case is named after its row, e.g. Kinds/KindTest.ListsTheMembers/tgz.
INSTANTIATE_TEST_SUITE_P(Kinds, KindTest, ::testing::ValuesIn(kinds),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

class SingleFileTest : public ArchiveFixture, public ::testing::WithParamInterface<const char*> {};

// A compressed single file lists as one member named after the file without its extension.
TEST_P(SingleFileTest, ListsAndExtractsTheOneMember)
{
    // 1000 bytes in all: 50 copies of a 20-byte line.
    const QByteArray text = QByteArray("single file content\n").repeated(50);
    writeFile(QStringLiteral("readme.txt"), text);
    const QString archive = path(QStringLiteral("readme.txt.") + QLatin1String(GetParam()));
    // Maps an extension to a compressor command. Each command gets -c, so it writes to stdout; for
    // example, zst becomes zstd -q -c readme.txt > "<work>/readme.txt.zst".
    const QHash<QString, QString> tools {{"gz", "gzip"}, {"bz2", "bzip2"}, {"Z", "compress"}, {"xz", "xz"},
        {"lzma", "xz --format=lzma"}, {"zst", "zstd -q"}, {"lz4", "lz4 -q"}, {"lz", "lzip"}};
    const QString tool = tools.value(QLatin1String(GetParam()));
    run(QStringLiteral("sh"), {QStringLiteral("-c"), tool + QStringLiteral(" -c readme.txt > \"") + archive + QLatin1Char('"')});
    cUnTar tar;
    // cUnTar lists a bare compressed file as one member. The member is named as the archive minus
    // its last extension and sized as the uncompressed 1000 bytes.
    ASSERT_EQ(tar.SetArcFile(archive), 1);
    EXPECT_EQ(tar.FileName(0), QStringLiteral("readme.txt"));
    EXPECT_EQ(tar.FileOriginal(0), cArchiverDriver::GroupedSize(quint64(text.size())));
    tar.setCommandLine(QStringLiteral(" xvfo ") + archive + QLatin1Char(' ') + path(QStringLiteral("out/")) + QStringLiteral(" *.*"));
    ASSERT_EQ(tar.ReturnCode(), 0) << qPrintable(tar.ErrString());
    EXPECT_EQ(readFile(QStringLiteral("out/readme.txt")), text);
}

// Eight compressors, each keyed in the tools table above.
INSTANTIATE_TEST_SUITE_P(Compressors, SingleFileTest, ::testing::Values("gz", "bz2", "Z", "xz", "lzma", "zst", "lz4", "lz"));

} // namespace
