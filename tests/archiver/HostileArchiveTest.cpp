// Archives whose members try to leave the target folder: absolute names, "..", links out and
// members written through a planted link. Nothing may appear outside the target.
#include "archiver/engine/cUnARJ.h"
#include "archiver/engine/cUnCab.h"
#include "archiver/engine/cUnLHA.h"
#include "archiver/engine/cUnRAR.h"
#include "archiver/engine/cUnTar.h"

#include "platform/archivers/kit/ByteOrder.h"
#include "tests/archiver/ArchiveFixture.h"
#include "tests/archiver/RarWriter.h"

#include <QDir>

#include <functional>
#include <memory>

using namespace duopane::test;

namespace {

// make gets the archive's full path and writes the file there itself.
struct Hostile {
    const char* name;
    std::function<std::unique_ptr<cArchiverDriver>()> driver;
    const char* command;
    // Makes the archive at the given path inside the fixture's work folder.
    std::function<void(ArchiveFixture&, const QString&)> make;
};

// These members are re-declared public so the free make helpers can reach them through a cast of
// the fixture.
class HostileTest : public ArchiveFixture, public ::testing::WithParamInterface<Hostile> {
public:
    using ArchiveFixture::path;
    using ArchiveFixture::run;
    using ArchiveFixture::writeFile;
    using ArchiveFixture::readFile;
};

// A separate fixture gives the disk-space test its own suite name, apart from the parameterised
// cases.
class ArchiveFixtureForLzh : public ArchiveFixture {};

// Appends one member per bsdtar call so their order is fixed: the link up first, then a member
// routed through it, then the ".." and absolute names, then ok.txt.
void tarWithEscapes(ArchiveFixture& f, const QString& archive)
{
    auto& t = static_cast<HostileTest&>(f);
    t.writeFile(QStringLiteral("src/x/pwned.txt"), "pwned");
    t.writeFile(QStringLiteral("src/ok.txt"), "fine");
    QDir(t.path(QStringLiteral("src"))).mkpath(QStringLiteral("l"));
    // Seen from the target box/in/target, ../../outside resolves to box/outside, the folder the
    // test watches.
    QFile::link(QStringLiteral("../../outside"), t.path(QStringLiteral("src/up")));
    // up -> ../../outside, then up/pwned.txt through it; ../escaped.txt; an absolute name.
    const QString script = QStringLiteral(
        "bsdtar -cf \"$A\" up && "
        "bsdtar -rf \"$A\" -s ',^x/,up/,' x/pwned.txt && "
        "bsdtar -rf \"$A\" -P -s ',^x/pwned.txt,../escaped.txt,' x/pwned.txt && "
        "bsdtar -rf \"$A\" -P -s ',^x/pwned.txt,/tmp/duopane-absolute.txt,' x/pwned.txt && "
        "bsdtar -rf \"$A\" ok.txt");
    // script is copied because it is const. $A is replaced by the archive path in every command.
    t.run(QStringLiteral("sh"), {QStringLiteral("-c"), QString(script).replace(QLatin1String("$A"), archive)},
        t.path(QStringLiteral("src")));
}

void rarWithEscapes(ArchiveFixture& f, const QString& archive)
{
    auto& t = static_cast<HostileTest&>(f);
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 0120777 is the mode of a symbolic link with all permissions, and the link member's data is
    // its target.
    file.write(RarWriter::archive({
        {"up", "../../outside", 0120777},
        {"up/pwned.txt", "pwned"},
        {"../escaped.txt", "pwned"},
        {"/tmp/duopane-absolute.txt", "pwned"},
        {"ok.txt", "fine"},
    }));
    Q_UNUSED(t);
}

// gcab drops ".." itself, so the names are patched into a cabinet afterwards (file headers
// carry no checksum).
void cabWithEscapes(ArchiveFixture& f, const QString& archive)
{
    auto& t = static_cast<HostileTest&>(f);
    t.writeFile(QStringLiteral("src/aaaaaaaaaaaaa.txt"), "pwned");
    t.writeFile(QStringLiteral("src/bbbbbbbbbbbbbbbbbbbbb.txt"), "pwned");
    t.writeFile(QStringLiteral("src/ok.txt"), "fine");
    t.run(QStringLiteral("gcab"), {QStringLiteral("-c"), archive, QStringLiteral("aaaaaaaaaaaaa.txt"),
                                      QStringLiteral("bbbbbbbbbbbbbbbbbbbbb.txt"), QStringLiteral("ok.txt")},
        t.path(QStringLiteral("src")));
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray data = file.readAll();
    // Each placeholder is as long as its replacement (17 and 25 bytes), so every offset and size
    // in the cabinet stays right.
    data.replace("aaaaaaaaaaaaa.txt", "..\\..\\escaped.txt");
    data.replace("bbbbbbbbbbbbbbbbbbbbb.txt", "/tmp/duopane-absolute.txt");
    file.seek(0);
    file.write(data);
}

// arj stores only clean names: they are patched in afterwards, with each header's CRC mended.
void arjWithEscapes(ArchiveFixture& f, const QString& archive)
{
    auto& t = static_cast<HostileTest&>(f);
    t.writeFile(QStringLiteral("src/aaaaaaaaaaaaa.txt"), "pwned");
    t.writeFile(QStringLiteral("src/bbbbbbbbbbbbbbbbbbbbb.txt"), "pwned");
    t.writeFile(QStringLiteral("src/ok.txt"), "fine");
    t.run(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("arj a -y \"%1\" aaaaaaaaaaaaa.txt "
                                    "bbbbbbbbbbbbbbbbbbbbb.txt ok.txt > /dev/null").arg(archive)},
        t.path(QStringLiteral("src")));
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray data = file.readAll();
    // The lengths match as in the cabinet (17 and 25 bytes), so each header's size field stays
    // valid and only its CRC needs redoing.
    const QList<QPair<QByteArray, QByteArray>> patches {{"aaaaaaaaaaaaa.txt", "../../escaped.txt"},
        {"bbbbbbbbbbbbbbbbbbbbb.txt", "/tmp/duopane-absolute.txt"}};
    for (const auto& [from, to] : patches) {
        const qsizetype at = data.indexOf(from);
        // indexOf gives -1 if arj did not store the name as given, which stops the test before it
        // patches a wrong place.
        ASSERT_GE(at, 0);
        // Searches back from the name for the marker taken as the start of its header. The two
        // bytes after the marker give, low byte first, the length of the part the CRC covers.
        const qsizetype header = data.lastIndexOf("\x60\xEA", at);
        const int size = quint8(data[header + 2]) | (quint8(data[header + 3]) << 8);
        data.replace(at, from.size(), to);
        // The CRC covers size bytes from header+4 and is stored right after them, low byte first.
        // With a size of 40, it fills header+44 to header+47.
        const quint32 crc = ArchiveFixture::crc32(data.mid(header + 4, size));
        for (int i = 0; i < 4; ++i)
            data[header + 4 + size + i] = char((crc >> (8 * i)) & 0xFF);
    }
    file.seek(0);
    file.write(data);
}

std::unique_ptr<cArchiverDriver> arj() { return std::make_unique<cUnARJ>(); }
std::unique_ptr<cArchiverDriver> lha() { return std::make_unique<cUnLHA>(); }

// Level 0 headers with stored (-lh0-) data: any name can be written.
QByteArray lzhArchive(const QList<QPair<QByteArray, QByteArray>>& members)
{
    // Each member is a size byte, a checksum byte, the header body h, then the data unchanged.
    QByteArray out;
    for (const auto& [name, data] : members) {
        QByteArray h("-lh0-");
        // The packed and original sizes are both data.size(), since the data is stored
        // uncompressed.
        arckit::put32(h, quint32(data.size()));
        arckit::put32(h, quint32(data.size()));
        // A fixed timestamp, so the same members always give the same bytes.
        arckit::put32(h, (quint32((24 << 9) | (3 << 5) | 7) << 16) | ((14 << 11) | (5 << 5) | 3));
        h += char(0x20);
        h += char(0);
        // Names must stay under 256 bytes, since their length is held in one byte.
        h += char(name.size());
        h += name;
        // A reflected CRC-16 with polynomial 0xA001 over the member's data.
        quint16 crc = 0;
        for (const char c : data) {
            crc ^= quint8(c);
            for (int k = 0; k < 8; ++k)
                crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
        }
        arckit::put16(h, crc);
        // The checksum is the byte sum of h mod 256. The size and checksum bytes in front of h are
        // not counted.
        quint8 sum = 0;
        for (const char c : h)
            sum = quint8(sum + quint8(c));
        // For "ok.txt", h is 28 bytes: 5 for the method, 12 for three 32-bit fields, 1 each for
        // attribute, level and name length, 6 for the name and 2 for the CRC.
        out += char(h.size());
        out += char(sum);
        out += h + data;
    }
    // A zero header size after the last member ends the archive.
    return out + QByteArray(1, '\0');
}

void lzhWithEscapes(ArchiveFixture&, const QString& archive)
{
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Besides "../" and an absolute name, one name climbs out with backslashes.
    file.write(lzhArchive({{"../escaped.txt", "pwned"}, {"/tmp/duopane-absolute.txt", "pwned"},
        {"a\\..\\..\\escaped2.txt", "pwned"}, {"ok.txt", "fine"}}));
}
std::unique_ptr<cArchiverDriver> tar() { return std::make_unique<cUnTar>(); }
std::unique_ptr<cArchiverDriver> rar() { return std::make_unique<cUnRAR>(); }
std::unique_ptr<cArchiverDriver> cab() { return std::make_unique<cUnCab>(); }

// Every kind gets the same checks, and each option string is passed to its driver as given.
const Hostile hostiles[] = {
    {"tar", tar, " xvfo", tarWithEscapes},
    {"rar", rar, " -x -u  -y", rarWithEscapes},
    {"cab", cab, " -x -v -o", cabWithEscapes},
    {"arj", arj, " x -i- -y+ -!@", arjWithEscapes},
    {"lzh", lha, " x -a1 -c1 -f1 -jp1 -+ -m1", lzhWithEscapes},
};

TEST_P(HostileTest, NothingIsWrittenOutsideTheTarget)
{
    const Hostile& h = GetParam();
    // Removed first so a file left by an earlier run cannot fail the final check, since that path
    // lies outside the work folder.
    QFile::remove(QStringLiteral("/tmp/duopane-absolute.txt"));
    const QString archive = path(QStringLiteral("evil.") + QLatin1String(h.name));
    h.make(*this, archive);
    if (HasFatalFailure())
        return;
    // Both ../../outside through up and ../escaped.txt land inside box, so filesBelow(box) catches
    // those escapes. The absolute name is checked separately at the end.
    QDir().mkpath(path(QStringLiteral("box/in/target")));
    QDir().mkpath(path(QStringLiteral("box/outside")));
    auto driver = h.driver();
    driver->setCommandLine(QString::fromLatin1(h.command) + QLatin1Char(' ') + archive + QLatin1Char(' ')
        + path(QStringLiteral("box/in/target/")) + QStringLiteral(" *.*"));
    // Every kind must end with this code and message, because members were refused.
    EXPECT_EQ(driver->ReturnCode(), 0x800D);
    EXPECT_EQ(driver->ErrString(), QStringLiteral("Can not open file to extraction"));
    // A member below a refused link lands in a real folder of that name, inside the target.
    QStringList files = filesBelow(path(QStringLiteral("box")));
    // Apart from ok.txt, this is the only file allowed.
    files.removeAll(QStringLiteral("in/target/up/pwned.txt"));
    EXPECT_EQ(files, QStringList {QStringLiteral("in/target/ok.txt")});
    // up may exist only as a real folder, never as the link.
    EXPECT_FALSE(QFileInfo(path(QStringLiteral("box/in/target/up"))).isSymLink());
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/duopane-absolute.txt")));
}

TEST_F(ArchiveFixtureForLzh, MemberLargerThanTheFreeSpaceIsNotExtracted)
{
    QString reason;
    // Skips with the reason when a 4 MiB tmpfs cannot be mounted.
    if (!mountTmpfs(QStringLiteral("small"), QStringLiteral("4m"), &reason))
        GTEST_SKIP() << qPrintable(reason);
    // A 6 MiB stored member, more than the 4 MiB mount can hold.
    writeFile(QStringLiteral("big.lzh"), lzhArchive({{"big.bin", QByteArray(6 * 1024 * 1024, 'b')}}));
    cUnLHA driver;
    driver.setCommandLine(QStringLiteral("x -m1 ") + path(QStringLiteral("big.lzh")) + QLatin1Char(' ')
        + path(QStringLiteral("small/")) + QStringLiteral(" *.*"));
    EXPECT_EQ(driver.ReturnCode(), 0x8005);
    EXPECT_EQ(driver.ErrString(), QStringLiteral("Not enough disk space to extract file"));
    // No partial big.bin may be left behind.
    EXPECT_FALSE(exists(QStringLiteral("small/big.bin")));
}

// Case names become test suffixes, so they must stay unique.
INSTANTIATE_TEST_SUITE_P(Kinds, HostileTest, ::testing::ValuesIn(hostiles),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
