// Archives that are damaged, truncated or not archives at all, made by the standard tools and
// then spoilt: each command ends with an error code and leaves no partial member behind, and
// what is sound is extracted whole (sparse members with their holes).
#include "archiver/engine/cUnCab.h"
#include "archiver/engine/cUnRAR.h"
#include "archiver/engine/cUnTar.h"

#include "tests/archiver/ArchiveFixture.h"
#include "tests/archiver/RarWriter.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <memory>
#include <sys/stat.h>

using namespace duopane::test;

namespace {

// Declared ahead because the make callback in Faulty takes a FaultyTest, while FaultyTest is in
// turn parameterised on Faulty.
class FaultyTest;

// One case of the suite. A fresh driver is made for each run. command is the option string put
// before the archive path. code is the ReturnCode the run must end with.
struct Faulty {
    const char* name;
    std::function<std::unique_ptr<cArchiverDriver>()> driver;
    const char* command;
    const char* archive;  // file name in the work folder
    // Makes the archive from the files in src/.
    std::function<void(FaultyTest&)> make;
    int code;
    // The files the target holds afterwards and their contents.
    std::function<QList<QPair<QString, QByteArray>>()> files;
};

// path and writeFile are re-declared public so the make lambdas, which live outside the class, can
// call them through the FaultyTest they are given.
class FaultyTest : public ArchiveFixture, public ::testing::WithParamInterface<Faulty> {
public:
    using ArchiveFixture::path;
    using ArchiveFixture::writeFile;

    // Runs in src/, so plain names such as a.txt resolve there and ../name lands in the work
    // folder beside out/. The script's exit status is not checked here.
    void sh(const QString& script) { run(QStringLiteral("sh"), {QStringLiteral("-c"), script}, path(QStringLiteral("src"))); }
    // Flips one byte, counted from the end when negative.
    void spoil(const QString& name, qint64 at)
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray data = file.readAll();
        // Negative offsets count back from the size: in a 100-byte file, -6 gives index 94 and -2
        // gives 98. XOR with 0x5A always changes four bits, so the byte never keeps its value.
        const qsizetype index = at < 0 ? data.size() + at : at;
        data[index] = char(data[index] ^ 0x5A);
        // The whole file is written back from offset 0 at its old length, so only the one byte
        // differs.
        file.seek(0);
        file.write(data);
    }
};

// Each line is 20 bytes, so text(500) is 10000 bytes.
QByteArray text(int lines) { return QByteArray("the quick brown fox\n").repeated(lines); }

// A linear congruential sequence from a fixed seed, so every run yields the same bytes. Only the
// top byte of each state is kept: the first state is 7 * 1103515245 + 12345 mod 2^32 = 3429651764,
// whose top byte is 0xCC.
QByteArray noise(int size)
{
    QByteArray out;
    quint32 seed = 7;
    for (int i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        out += char(seed >> 24);
    }
    return out;
}

// Matches the part file built in sparse_gnu: 300000 zero bytes with the 4 bytes "data" at offset
// 150000.
QByteArray sparseData()
{
    QByteArray data(300000, '\0');
    data.replace(150000, 4, "data");
    return data;
}

std::unique_ptr<cArchiverDriver> tar() { return std::make_unique<cUnTar>(); }
std::unique_ptr<cArchiverDriver> rar() { return std::make_unique<cUnRAR>(); }
std::unique_ptr<cArchiverDriver> cab() { return std::make_unique<cUnCab>(); }

using Files = QList<QPair<QString, QByteArray>>;

// Each archive is made after the test has written src/a.txt and src/noise.bin. The last two fields
// give the expected code and the only files out/ may hold afterwards.
const Faulty faulties[] = {
    {"sparse_gnu", tar, " xvfo", "sparse.tar",
        [](FaultyTest& t) {
            // hole has no data at all. part gets one 4-byte run in the middle, written by dd
            // without truncating the file.
            t.sh(QStringLiteral("truncate -s 1000000 hole && truncate -s 300000 part && printf data | "
                                "dd of=part bs=1 seek=150000 conv=notrunc 2>/dev/null && tar --sparse -cf ../sparse.tar hole part"));
        },
        0, [] { return Files {{"hole", QByteArray(1000000, '\0')}, {"part", sparseData()}}; }},
    {"sparse_pax", tar, " xvfo", "sparse.tar",
        [](FaultyTest& t) {
            t.sh(QStringLiteral("truncate -s 1000000 hole && tar --format=pax --sparse -cf ../sparse.tar hole"));
        },
        0, [] { return Files {{"hole", QByteArray(1000000, '\0')}}; }},
    {"text_named_tar", tar, " xvfo", "notes.tar",
        [](FaultyTest& t) { t.writeFile(QStringLiteral("notes.tar"), text(10)); }, 0x8017, [] { return Files {}; }},
    {"tar_with_broken_header", tar, " xvfo", "broken.tar",
        [](FaultyTest& t) {
            t.sh(QStringLiteral("tar -cf ../broken.tar a.txt"));
            t.spoil(QStringLiteral("broken.tar"), 150);  // inside the header's checksummed fields
        },
        0x8017, [] { return Files {}; }},
    {"tgz_with_wrong_crc", tar, " xvfo", "bad.tgz",
        [](FaultyTest& t) {
            t.sh(QStringLiteral("tar -czf ../bad.tgz a.txt"));
            t.spoil(QStringLiteral("bad.tgz"), -6);  // the trailer's CRC
        },
        0x800C, [] { return Files {}; }},
    {"gz_with_wrong_length", tar, " xvfo", "a.txt.gz",
        [](FaultyTest& t) {
            t.sh(QStringLiteral("gzip -c a.txt > ../a.txt.gz"));
            t.spoil(QStringLiteral("a.txt.gz"), -2);  // the trailer's length
        },
        0x800C, [] { return Files {}; }},
    {"gz_sound", tar, " xvfo", "a.txt.gz",
        [](FaultyTest& t) { t.sh(QStringLiteral("gzip -c a.txt > ../a.txt.gz")); }, 0,
        [] { return Files {{"a.txt", text(500)}}; }},
    {"cab_with_damaged_data", cab, " -x -o", "bad.cab",
        [](FaultyTest& t) {
            t.sh(QStringLiteral("gcab -c -z ../bad.cab noise.bin"));
            t.spoil(QStringLiteral("bad.cab"), 2000);
        },
        0x8014, [] { return Files {}; }},
    {"rar_first_volume", rar, " -x -y", "part1.rar",
        [](FaultyTest& t) {
            // ok.txt comes before big.bin, so ok.txt must come out whole while nothing of big.bin
            // is left.
            t.writeFile(QStringLiteral("part1.rar"),
                RarWriter::archive({{"ok.txt", "fine"}, {"big.bin", noise(5000), 0100644, {}, true}}));
        },
        0x8014, [] { return Files {{"ok.txt", "fine"}}; }},
    // Encrypted members are not written as their stored bytes, nor read as broken data.
    {"rar_encrypted_stored", rar, " -x -y", "secret.rar",
        [](FaultyTest& t) {
            t.writeFile(QStringLiteral("secret.rar"),
                RarWriter::archive({{"ok.txt", "fine"}, {"secret.txt", noise(64), 0100644, {}, false, true, 0x30}}));
        },
        0x8023, [] { return Files {{"ok.txt", "fine"}}; }},
    {"rar_encrypted_packed", rar, " -x -y", "secret.rar",
        [](FaultyTest& t) {
            // Here the encrypted member comes first, so ok.txt extracting after it shows the run
            // goes on past the refused member.
            t.writeFile(QStringLiteral("secret.rar"),
                RarWriter::archive({{"secret.txt", noise(64), 0100644, {}, false, true, 0x33}, {"ok.txt", "fine"}}));
        },
        0x8023, [] { return Files {{"ok.txt", "fine"}}; }},
};

TEST_P(FaultyTest, EndsWithTheErrorAndKeepsOnlySoundMembers)
{
    const Faulty& f = GetParam();
    writeFile(QStringLiteral("src/a.txt"), text(500));
    writeFile(QStringLiteral("src/noise.bin"), noise(20000));
    f.make(*this);
    // ASSERTs inside make or spoil only return from those helpers, so this stops the test before
    // it drives a missing or half-made archive.
    if (HasFatalFailure())
        return;
    auto driver = f.driver();
    // The command reads as: options, archive path, target folder with a trailing slash, then the "
    // *.*" mask.
    driver->setCommandLine(QString::fromLatin1(f.command) + QLatin1Char(' ') + path(QLatin1String(f.archive))
        + QLatin1Char(' ') + path(QStringLiteral("out/")) + QStringLiteral(" *.*"));
    EXPECT_EQ(driver->ReturnCode(), f.code) << qPrintable(driver->ErrString());
    QStringList expected;
    // Each expected file must match byte for byte, holes read back as zeros.
    for (const auto& [name, data] : f.files()) {
        expected << name;
        EXPECT_TRUE(readFile(QStringLiteral("out/") + name) == data) << qPrintable(name);
    }
    // The names are joined with spaces and compared as one string, so an extra, missing or
    // reordered file fails. An empty list means out/ must hold nothing.
    EXPECT_EQ(filesBelow(path(QStringLiteral("out"))).join(QLatin1Char(' ')).toStdString(),
        expected.join(QLatin1Char(' ')).toStdString());
}

// A hole is written as a hole: the file takes far less room than its size.
TEST_F(ArchiveFixture, SparseMembersKeepTheirHoles)
{
    QDir().mkpath(path(QStringLiteral("src")));
    // truncate gives 64 MiB with no blocks, and tar --sparse stores it as a sparse member.
    ASSERT_EQ(run(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("truncate -s 64M hole && tar --sparse -cf ../sparse.tar hole")},
                  path(QStringLiteral("src"))), 0);
    cUnTar driver;
    driver.setCommandLine(QStringLiteral(" xvfo ") + path(QStringLiteral("sparse.tar")) + QLatin1Char(' ')
        + path(QStringLiteral("out/")) + QStringLiteral(" *.*"));
    ASSERT_EQ(driver.ReturnCode(), 0);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(path(QStringLiteral("out/hole"))).constData(), &info), 0);
    EXPECT_EQ(info.st_size, 64 * 1024 * 1024);
    // st_blocks counts 512-byte units, so at most 1 MiB may really be stored against a 64 MiB
    // size.
    EXPECT_LT(info.st_blocks * 512, 1024 * 1024);
}

// Tar32 answers for its own kinds only: a text file is no archive, a compressed one is.
TEST_F(ArchiveFixture, TarCheckArchiveAnswersForItsKindsOnly)
{
    // notes.tar has a tar name but plain text inside, so the answer must come from the bytes, not
    // the extension.
    writeFile(QStringLiteral("notes.tar"), text(10));
    writeFile(QStringLiteral("notes.txt"), text(10));
    writeFile(QStringLiteral("src/a.txt"), text(10));
    ASSERT_EQ(run(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("gzip -c a.txt > ../a.txt.gz && tar -cf ../a.tar a.txt")},
                  path(QStringLiteral("src"))), 0);
    cUnTar driver;
    EXPECT_FALSE(driver.CheckArchive(path(QStringLiteral("notes.tar"))));
    EXPECT_FALSE(driver.CheckArchive(path(QStringLiteral("notes.txt"))));
    EXPECT_TRUE(driver.CheckArchive(path(QStringLiteral("a.txt.gz"))));
    EXPECT_TRUE(driver.CheckArchive(path(QStringLiteral("a.tar"))));
}

// Each case's name becomes the test's suffix, so names must stay unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Archives, FaultyTest, ::testing::ValuesIn(faulties),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
