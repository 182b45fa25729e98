// ZIP archives as other packers write them, made by Python's zipfile at test time: the listing
// and the extraction agree on what each member is.
#include "archiver/engine/cUnZip.h"

#include "platform/core/FileName.h"
#include "tests/archiver/ArchiveFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <QFileInfo>

using namespace duopane::test;

namespace {

// Python helpers for what zipfile does not write: raw_zip() takes (name, data, method, packed,
// extra, crc) members and bytes to put before the first; aes() encrypts as WinZip AES does.
const char* pythonPrelude = R"(
import hashlib, hmac, lzma, os, struct, subprocess, sys, zipfile, zlib
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
archive = sys.argv[1]

def raw_zip(members, stub=b''):
    out, central = b'', b''
    for name, data, method, packed, extra, crc, flags in members:
        name = name if isinstance(name, bytes) else name.encode()
        local = struct.pack('<IHHHHHIIIHH', 0x04034b50, 63, flags, method, 0, 0x21, crc, len(packed), len(data),
                            len(name), len(extra))
        central += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 63, 63, flags, method, 0, 0x21, crc, len(packed),
                               len(data), len(name), len(extra), 0, 0, 0, 0, len(out)) + name + extra
        out += local + name + extra + packed
    end = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, len(members), len(members), len(central), len(out), 0)
    open(archive, 'wb').write(stub + out + central + end)

def member(name, data, method, packed, flags=0):
    return (name, data, method, packed, b'', zlib.crc32(data), flags)

def aes(name, data, version, strength, password=b'secret'):
    keylen = {1: 16, 2: 24, 3: 32}[strength]
    salt = os.urandom(keylen // 2)
    keys = hashlib.pbkdf2_hmac('sha1', password, salt, 1000, 2 * keylen + 2)
    ecb = Cipher(algorithms.AES(keys[:keylen]), modes.ECB()).encryptor()
    packed = zlib.compress(data)[2:-4]
    stream = b''.join(ecb.update((i + 1).to_bytes(16, 'little')) for i in range((len(packed) + 15) // 16))
    cipher = bytes(a ^ b for a, b in zip(packed, stream))
    body = salt + keys[2 * keylen:] + cipher + hmac.new(keys[keylen:2 * keylen], cipher, hashlib.sha1).digest()[:10]
    extra = struct.pack('<HHH2sBH', 0x9901, 7, version, b'AE', strength, 8)
    return (name, data, 99, body, extra, zlib.crc32(data) if version == 1 else 0, 1)
)";

// One archive shape: python3 runs the prelude plus members, then the test compares the driver's
// listing, the extracted files and folders, and the return code with the fields below.
struct ZipCase {
    const char* name;
    // Python statements making the archive (zipfile imported, archive its path).
    const char* members;
    // In C++ source "\\|a.txt" is a backslash, a bar and a.txt: a FilePath of a lone backslash,
    // meaning the archive root, and the FileName a.txt.
    const char* listing;  // "path|name" per entry, as the listing shows them, ";" between
    const char* files;    // the files extracted, " " between
    const char* folders;  // the folders extracted, " " between
    int code;
};

const ZipCase cases[] = {
    {"dos_folder_attribute",
        "with zipfile.ZipFile(archive, 'w') as z:\n"
        "    i = zipfile.ZipInfo('docs'); i.create_system = 0; i.external_attr = 0x10; z.writestr(i, '')\n"
        "    z.writestr('docs/a.txt', 'alpha')\n",
        "docs\\|;docs\\|a.txt", "docs/a.txt", "docs", 0},
    {"lzma",
        "with zipfile.ZipFile(archive, 'w', zipfile.ZIP_LZMA) as z: z.writestr('a.txt', 'alpha' * 100)\n",
        "\\|a.txt", "a.txt", "", 0},
    {"xz",
        "data = b'alpha' * 100\n"
        "raw_zip([member('a.txt', data, 95, lzma.compress(data, lzma.FORMAT_XZ))])\n",
        "\\|a.txt", "a.txt", "", 0},
    {"zstandard",
        "data = b'alpha' * 100\n"
        "raw_zip([member('a.txt', data, 93, subprocess.run(['zstd', '-q', '-c'], input=data, capture_output=True).stdout)])\n",
        "\\|a.txt", "a.txt", "", 0},
    {"self_extracting",
        "data = b'alpha' * 100\n"
        "raw_zip([member('a.txt', data, 0, data), member('b.txt', b'alpha beta', 0, b'alpha beta')], b'MZ' + os.urandom(30000))\n",
        "\\|a.txt;\\|b.txt", "a.txt b.txt", "", 0},
    {"winzip_aes",
        "raw_zip([aes('ae1-128.txt', b'alpha' * 100, 1, 1), aes('ae2-192.txt', b'alpha' * 100, 2, 2),\n"
        "         aes('ae1-256.txt', b'alpha' * 100, 1, 3), aes('ae2-256.txt', b'alpha' * 100, 2, 3)])\n",
        "\\|ae1-128.txt;\\|ae2-192.txt;\\|ae1-256.txt;\\|ae2-256.txt",
        "ae1-128.txt ae1-256.txt ae2-192.txt ae2-256.txt", "", 0},
};

class ZipMembersTest : public ArchiveFixture, public ::testing::WithParamInterface<ZipCase> {};

TEST_P(ZipMembersTest, ListingAndExtractionAgree)
{
    const ZipCase& c = GetParam();
    const QString archive = path(QStringLiteral("a.zip"));
    // With -c, python puts "-c" in sys.argv[0], so the archive path appended here becomes the
    // prelude's sys.argv[1].
    ASSERT_EQ(run(QStringLiteral("python3"),
                  {QStringLiteral("-c"), QString::fromLatin1(pythonPrelude) + QString::fromLatin1(c.members), archive}),
        0);
    cUnZip driver;
    // Each entry is recorded as FilePath|FileName, and the list is joined with semicolons to match
    // the form of the listing field.
    const int count = driver.SetArcFile(archive);
    QStringList listing;
    for (int i = 0; i < count; ++i)
        listing << driver.FilePath(i) + QLatin1Char('|') + driver.FileName(i);
    EXPECT_EQ(listing.join(QLatin1Char(';')).toStdString(), c.listing);
    // -Psecret matches aes()'s default password, so the winzip_aes members extract with the
    // password given on the command line.
    driver.setCommandLine(QStringLiteral("-x -o -Psecret ") + archive + QLatin1Char(' ') + path(QStringLiteral("out/")) + QStringLiteral(" *.*"));
    EXPECT_EQ(driver.ReturnCode(), c.code) << qPrintable(driver.ErrString());
    // The files come out sorted, unlike the listing, which keeps archive order: winzip_aes lists
    // ae2-192 before ae1-256 but expects the files the other way round.
    EXPECT_EQ(filesBelow(path(QStringLiteral("out"))).join(QLatin1Char(' ')).toStdString(), c.files);
    for (const QString& file : filesBelow(path(QStringLiteral("out"))))
        EXPECT_TRUE(readFile(QStringLiteral("out/") + file).startsWith("alpha")) << qPrintable(file);
    // SkipEmptyParts turns an empty folders field into no checks at all.
    for (const QString& folder : QString::fromLatin1(c.folders).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        EXPECT_TRUE(QFileInfo(path(QStringLiteral("out/") + folder)).isDir()) << qPrintable(folder);
}

struct NameCase {
    const char* name;
    QByteArray stored;  // the name as the archive holds it
    int flags;          // 0x800: marked UTF-8
    // Compared byte for byte with the paths created, not as decoded text.
    QByteArray onDisk;  // the path made for it
};

// unmarked_utf8 must come out just as marked_utf8 does, and dos_separators must turn the backslash
// into a folder, giving docs and docs/a.txt.
const NameCase names[] = {
    // "表示.txt" in Shift-JIS: 0x5C is the second byte of the first character.
    {"shift_jis", "\x95\x5C\x8E\xA6.txt", 0, "\x95\x5C\x8E\xA6.txt"},
    {"marked_utf8", "日本語/ファイル.txt", 0x800, "日本語/ファイル.txt"},
    {"unmarked_utf8", "日本語/ファイル.txt", 0, "日本語/ファイル.txt"},
    // CP437 "résumé.txt": kept as stored rather than read as CP437.
    {"cp437", "r\x82sum\x82.txt", 0, "r\x82sum\x82.txt"},
    {"dos_separators", "docs\\a.txt", 0, "docs/a.txt"},
};

class ZipNamesTest : public ArchiveFixture, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ZipNamesTest, NamesAreMadeAsStored)
{
    const NameCase& c = GetParam();
    const QString archive = path(QStringLiteral("names.zip"));
    // The stored name goes to Python as hex, so its bytes arrive unchanged whatever the
    // command-line encoding. argv[3] carries the flags.
    ASSERT_EQ(run(QStringLiteral("python3"), {QStringLiteral("-c"),
                  QString::fromLatin1(pythonPrelude) + QStringLiteral("raw_zip([member(bytes.fromhex(sys.argv[2]), b'alpha', 0, b'alpha', int(sys.argv[3]))])\n"),
                  archive, QString::fromLatin1(c.stored.toHex()), QString::number(c.flags)}),
        0);
    cUnZip driver;
    driver.setCommandLine(QStringLiteral("-x -o ") + archive + QLatin1Char(' ') + path(QStringLiteral("out/")) + QStringLiteral(" *.*"));
    EXPECT_EQ(driver.ReturnCode(), 0) << qPrintable(driver.ErrString());
    QList<QByteArray> expected;
    const QList<QByteArray> parts = c.onDisk.split('/');
    // Expects every leading part of onDisk, one per level: "docs/a.txt" gives "docs" and then
    // "docs/a.txt".
    for (qsizetype i = 1; i <= parts.size(); ++i)
        expected << parts.mid(0, i).join('/');
    // The out path is encoded to bytes so that names which are not valid text still compare
    // exactly.
    EXPECT_EQ(pathsBelow(QFile::encodeName(path(QStringLiteral("out")))), expected);
    // The listing splits where extraction does, and keeps the bytes of the name.
    ASSERT_EQ(driver.SetArcFile(archive), 1);
    // FileName is the last part as decoded by DecodeFileName. FilePath is the first part with a
    // trailing backslash, or a lone backslash at the root, which covers the one- and two-part
    // names of these cases.
    EXPECT_EQ(driver.FileName(0), platform::DecodeFileName(parts.last()));
    EXPECT_EQ(driver.FilePath(0), parts.size() > 1 ? platform::DecodeFileName(parts.first()) + QLatin1Char('\\') : QStringLiteral("\\"));
}

INSTANTIATE_TEST_SUITE_P(Names, ZipNamesTest, ::testing::ValuesIn(names),
    [](const auto& info) { return std::string(info.param.name); });

// A WinZip AES member asks through the password window as any encrypted member does.
TEST_F(ArchiveFixture, WinZipAesMemberAsksForItsPassword)
{
    const QString archive = path(QStringLiteral("aes.zip"));
    // One AES-256 member in the version 2 form, which aes() writes with a CRC of 0, under the
    // default password.
    ASSERT_EQ(run(QStringLiteral("python3"), {QStringLiteral("-c"),
                  QString::fromLatin1(pythonPrelude) + QStringLiteral("raw_zip([aes('secret.txt', b'alpha' * 100, 2, 3)])\n"),
                  archive}),
        0);
    const QString command = QStringLiteral("-x -o ") + archive + QLatin1Char(' ') + path(QStringLiteral("out/")) + QStringLiteral(" *.*");
    cUnZip driver;
    // The first question names the member. The second, asked after the wrong answer, gets no
    // password, which ends the run with 0x8007 and writes no file.
    prompt().expect(platform::QuestionKind::InputBox, QStringLiteral("secret.txt"), 1, QStringLiteral("wrong"));
    prompt().expect(platform::QuestionKind::InputBox, QStringLiteral("not correct"), 2);
    driver.setCommandLine(command);
    EXPECT_EQ(driver.ReturnCode(), 0x8007);
    EXPECT_FALSE(exists(QStringLiteral("out/secret.txt")));
    // Checked here so that the second run starts with no scripted answers left over.
    EXPECT_TRUE(prompt().allAnswered());

    // The same driver asks again on its next run, and the right answer writes the member's full
    // 500 bytes.
    prompt().expect(platform::QuestionKind::InputBox, QStringLiteral("secret.txt"), 1, QStringLiteral("secret"));
    driver.setCommandLine(command);
    EXPECT_EQ(driver.ReturnCode(), 0) << qPrintable(driver.ErrString());
    EXPECT_EQ(readFile(QStringLiteral("out/secret.txt")), QByteArray("alpha").repeated(100));
    EXPECT_TRUE(prompt().allAnswered());
}

// Instance names come from each case's name field.
INSTANTIATE_TEST_SUITE_P(Members, ZipMembersTest, ::testing::ValuesIn(cases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
