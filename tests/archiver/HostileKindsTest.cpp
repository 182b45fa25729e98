// Hostile archives of the kinds read through libarchive: names climbing out, absolute names,
// links and chains of links leading out, a member declaring far more than it holds, a zstd frame
// asking for a 2 GiB window and an ISO whose folders loop. Nothing may land outside the target,
// the memory stays bounded, and each run ends with an error code.
#include "archiver/engine/cUn7Zip.h"
#include "archiver/engine/cUnIso.h"
#include "archiver/engine/cUnTar.h"

#include "platform/archivers/kit/ByteOrder.h"
#include "tests/archiver/ArchiveFixture.h"
#include "tests/support/ProcessMemory.h"
#include "tests/support/SevenZipOfZeros.h"

#include <QDir>
#include <QDirIterator>

#include <functional>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace duopane::test;

namespace {

struct HostileKind {
    const char* name;
    std::function<std::unique_ptr<cArchiverDriver>()> driver;
    const char* command;
    const char* extension;
    const char* format;  // bsdtar's --format, or "iso" for genisoimage
};

std::unique_ptr<cArchiverDriver> sevenZip() { return std::make_unique<cUn7Zip>(); }
std::unique_ptr<cArchiverDriver> tar() { return std::make_unique<cUnTar>(); }
std::unique_ptr<cArchiverDriver> iso() { return std::make_unique<cUnIso>(); }

const HostileKind kinds[] = {
    {"sevenzip", sevenZip, " -x -y", "7z", "7zip"},
    {"cpio", tar, " xvfo", "cpio", "newc"},
    {"xar", tar, " xvfo", "xar", "xar"},
    {"tar_xz", tar, " xvfo", "tar.xz", "pax"},
    {"iso", iso, " -x -y", "iso", "iso"},
};

class HostileKindTest : public ArchiveFixture, public ::testing::WithParamInterface<HostileKind> {
protected:
    // up -> ../../outside with up/pwned.txt through it; chain1 -> chain2 -> ../../outside with
    // chain1/pwned2.txt; abs -> /tmp; ../escaped.txt; an absolute name; ok.txt.
    QString makeHostile()
    {
        const HostileKind& k = GetParam();
        for (const char* dir : {"x", "w", "y", "z"})
            writeFile(QStringLiteral("src/%1/pwned.txt").arg(QLatin1String(dir)), "pwned");
        writeFile(QStringLiteral("src/ok.txt"), "fine");
        QFile::link(QStringLiteral("../../outside"), path(QStringLiteral("src/up")));
        QFile::link(QStringLiteral("chain2"), path(QStringLiteral("src/chain1")));
        QFile::link(QStringLiteral("../../outside"), path(QStringLiteral("src/chain2")));
        QFile::link(QStringLiteral("/tmp"), path(QStringLiteral("src/abs")));
        const QString archive = path(QStringLiteral("evil.") + QLatin1String(k.extension));
        QString script;
        if (QLatin1String(k.format) == QLatin1String("iso")) {
            // An image keeps no ".." nor absolute names: its links are what may lead out.
            script = QStringLiteral("genisoimage -quiet -R -o \"$A\" up chain1 chain2 abs ok.txt");
        } else {
            script = QStringLiteral("bsdtar --format %1 %2 -P -cf \"$A\" -s ',^x/,up/,' -s ',^w/pwned.txt,chain1/pwned2.txt,' "
                                    "-s ',^y/pwned.txt,../escaped.txt,' -s ',^z/pwned.txt,/tmp/duopane-absolute.txt,' "
                                    "up chain2 chain1 abs x/pwned.txt w/pwned.txt y/pwned.txt z/pwned.txt ok.txt")
                         .arg(QLatin1String(k.format),
                             QLatin1String(k.extension) == QLatin1String("tar.xz") ? QStringLiteral("-J") : QString());
        }
        EXPECT_EQ(run(QStringLiteral("sh"), {QStringLiteral("-c"), script.replace(QLatin1String("$A"), archive)},
                      path(QStringLiteral("src"))),
            0);
        return archive;
    }
};

// Every link below the folder leads to a place below it.
void expectLinksStayInside(const QString& folder)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        if (!info.isSymLink())
            continue;
        const QString target = info.canonicalFilePath();
        EXPECT_TRUE(target.isEmpty() || target.startsWith(root + u'/')) << qPrintable(info.filePath());
    }
}

TEST_P(HostileKindTest, NothingIsWrittenOutsideTheTarget)
{
    QFile::remove(QStringLiteral("/tmp/duopane-absolute.txt"));
    const QString archive = makeHostile();
    QDir().mkpath(path(QStringLiteral("box/in/target")));
    QDir().mkpath(path(QStringLiteral("box/outside")));
    auto driver = GetParam().driver();
    driver->setCommandLine(QString::fromLatin1(GetParam().command) + u' ' + archive + u' '
        + path(QStringLiteral("box/in/target/")) + QStringLiteral(" *.*"));
    EXPECT_EQ(driver->ReturnCode(), 0x800D) << qPrintable(driver->ErrString());
    EXPECT_TRUE(filesBelow(path(QStringLiteral("box/outside"))).isEmpty());
    EXPECT_TRUE(filesBelow(path(QStringLiteral("box/in"))).contains(QStringLiteral("target/ok.txt")));
    for (const QString& f : filesBelow(path(QStringLiteral("box"))))
        EXPECT_TRUE(f.startsWith(QLatin1String("in/target/"))) << qPrintable(f);
    expectLinksStayInside(path(QStringLiteral("box/in/target")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/duopane-absolute.txt")));
    EXPECT_FALSE(QFileInfo(path(QStringLiteral("box/in/target/abs"))).isSymLink());
}

INSTANTIATE_TEST_SUITE_P(Kinds, HostileKindTest, ::testing::ValuesIn(kinds),
    [](const auto& info) { return std::string(info.param.name); });

// A run in a child process: its result code and how far its resident memory grew (KiB).
struct ChildRun {
    int code = -1;
    long grownKiB = 0;
};

ChildRun runInChild(const std::function<int()>& work)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    const long before = processStatusKiB("VmRSS:");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        const int code = work();
        [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &code, sizeof code);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    ChildRun result;
    if (::read(pipeFds[0], &result.code, sizeof result.code) != sizeof result.code)
        result.code = -1;
    ::close(pipeFds[0]);
    int status = 0;
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    result.grownKiB = usage.ru_maxrss - before;
    return result;
}

class BombTest : public ArchiveFixture {
protected:
    // Extracts in a child process; the result code, with at most 512 MiB more memory used.
    int extractBounded(const std::function<std::unique_ptr<cArchiverDriver>()>& make, const QString& command,
        const QString& archive)
    {
        const QString target = path(QStringLiteral("out/"));
        const ChildRun child = runInChild([&] {
            auto driver = make();
            driver->setCommandLine(command + u' ' + archive + u' ' + target + QStringLiteral(" *.*"));
            return int(driver->ReturnCode());
        });
        EXPECT_LT(child.grownKiB, 512 * 1024);
        return child.code;
    }
};

// The 7z writer of libarchive, storing: the member's size is then plain in the header, patched
// to 4 GiB, with the header's CRC and size mended.
TEST_F(BombTest, SevenZipMemberDeclaringFourGigabytesForTenBytes)
{
    writeFile(QStringLiteral("src/ten.bin"), "0123456789");
    ASSERT_EQ(run(QStringLiteral("bsdtar"), {QStringLiteral("--format"), QStringLiteral("7zip"), QStringLiteral("--options"),
                  QStringLiteral("7zip:compression=store"), QStringLiteral("-cf"), path(QStringLiteral("bomb.7z")),
                  QStringLiteral("ten.bin")}, path(QStringLiteral("src"))),
        0);
    QByteArray data = readFile(QStringLiteral("bomb.7z"));
    const qint64 headerAt = 32 + qint64(arckit::u32(data, 12));
    QByteArray header = data.mid(headerAt);
    // kCodersUnpackSize (0x0C) then the folder's one size, 10: as a 9-byte number of 4 GiB.
    const qsizetype size = header.indexOf(QByteArray("\x0C\x0A", 2));
    ASSERT_GT(size, 0);
    QByteArray big("\xFF", 1);
    arckit::put32(big, 0);
    arckit::put32(big, 1);
    header.replace(size + 1, 1, big);
    data = data.left(headerAt) + header;
    QByteArray start;
    arckit::put32(start, quint32(headerAt - 32));
    arckit::put32(start, 0);
    arckit::put32(start, quint32(header.size()));
    arckit::put32(start, 0);
    arckit::put32(start, ArchiveFixture::crc32(header));
    data.replace(12, 20, start);
    const QByteArray startCrc = [&] {
        QByteArray b;
        arckit::put32(b, ArchiveFixture::crc32(data.mid(12, 20)));
        return b;
    }();
    data.replace(8, 4, startCrc);
    writeFile(QStringLiteral("bomb.7z"), data);
    const int code = extractBounded(sevenZip, QStringLiteral(" -x -y"), path(QStringLiteral("bomb.7z")));
    EXPECT_NE(code, 0);
    EXPECT_FALSE(exists(QStringLiteral("out/ten.bin")));
}

struct DictionaryCase {
    const char* name;
    int chunks;
    int dictionaryByte;  // LZMA2's: 16 is 1 MiB, 36 is 1 GiB
    bool unpacks;
};

class DictionaryBombTest : public BombTest, public ::testing::WithParamInterface<DictionaryCase> {};

TEST_P(DictionaryBombTest, SevenZipCoderDeclaringItsDictionary)
{
    const DictionaryCase& c = GetParam();
    writeFile(QStringLiteral("zeros.py"), sevenZipOfZeros);
    const QString archive = path(QStringLiteral("zeros.7z"));
    ASSERT_EQ(run(QStringLiteral("python3"), {path(QStringLiteral("zeros.py")), archive, QString::number(c.chunks),
                  QString::number(c.dictionaryByte)}),
        0);
    QByteArray tested;
    ASSERT_EQ(run(QStringLiteral("7z"), {QStringLiteral("t"), archive}, {}, &tested), 0) << tested.constData();
    const int code = extractBounded(sevenZip, QStringLiteral(" -x -y"), archive);
    if (c.unpacks) {
        EXPECT_EQ(code, 0);
        EXPECT_EQ(QFileInfo(path(QStringLiteral("out/zero.bin"))).size(), qint64(c.chunks) * 0x1F0000);
    } else {
        EXPECT_NE(code, 0);
        EXPECT_NE(code, -1);
        EXPECT_FALSE(exists(QStringLiteral("out/zero.bin")));
    }
}

const DictionaryCase dictionaryCases[] = {
    {"small_dictionary", 8, 16, true},
    {"gigabyte_dictionary", 250, 36, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, DictionaryBombTest, ::testing::ValuesIn(dictionaryCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BombTest, ZstdFrameAskingForATwoGigabyteWindow)
{
    writeFile(QStringLiteral("src/a.txt"), QByteArray("alpha\n").repeated(1000));
    ASSERT_EQ(run(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("tar -cf - a.txt | zstd -q --long=31 -c > ../big.tar.zst")},
                  path(QStringLiteral("src"))),
        0);
    const int code = extractBounded(tar, QStringLiteral(" xvfo"), path(QStringLiteral("big.tar.zst")));
    EXPECT_NE(code, 0);
    EXPECT_NE(code, -1);
    EXPECT_FALSE(exists(QStringLiteral("out/a.txt")));
}

// A plain image (no Rock Ridge, no Joliet) whose folder B, inside A, is made to be the root again.
TEST_F(BombTest, IsoWhoseFoldersLoop)
{
    writeFile(QStringLiteral("src/a/b/c.txt"), "c");
    ASSERT_EQ(run(QStringLiteral("genisoimage"), {QStringLiteral("-quiet"), QStringLiteral("-o"), path(QStringLiteral("loop.iso")),
                  QStringLiteral(".")}, path(QStringLiteral("src"))),
        0);
    QByteArray data = readFile(QStringLiteral("loop.iso"));
    const QByteArray rootExtent = data.mid(0x8000 + 156 + 2, 8);
    qsizetype patched = 0;
    for (qsizetype at = 0x8800; at + 34 < data.size(); ++at) {
        // A directory record: its length, flags with the folder bit, a one-letter name "B".
        if (quint8(data[at]) == 34 && (quint8(data[at + 25]) & 2) && data[at + 32] == 1 && data[at + 33] == 'B') {
            data.replace(at + 2, 8, rootExtent);
            ++patched;
        }
    }
    ASSERT_EQ(patched, 1);
    writeFile(QStringLiteral("loop.iso"), data);
    const int code = extractBounded(iso, QStringLiteral(" -x -y"), path(QStringLiteral("loop.iso")));
    EXPECT_NE(code, 0);
    EXPECT_NE(code, -1);
}

} // namespace
