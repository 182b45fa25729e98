// LHA members as other packers write them: links, UTF-16 names, level 3 headers and 64-bit
// sizes. The listing shows what extraction makes of them.
#include "archiver/engine/cUnLHA.h"

#include "platform/archivers/kit/ByteOrder.h"
#include "platform/archivers/unlha32/LhaArchive.h"
#include "platform/core/FileName.h"
#include "tests/archiver/ArchiveFixture.h"

#include <QFileInfo>

using namespace duopane::test;

namespace {

using Extended = QList<QPair<quint8, QByteArray>>;

// Each UTF-16 code unit goes through put16, with '/' written as 0xFFFF as the folder separator,
// like the 0xFF byte in the other cases' folder names; a character outside the BMP yields two
// units.
QByteArray utf16(const QString& text)
{
    QByteArray out;
    for (const QChar c : text)
        arckit::put16(out, c == QLatin1Char('/') ? quint16(0xFFFF) : c.unicode());
    return out;
}

// One stored member with a level 2 or 3 header carrying the given extended headers, the header
// CRC (extended header 0) first.
QByteArray member(int level, const QByteArray& method, quint32 mode, const Extended& extended, const QByteArray& data)
{
    // Level 3 headers use 4-byte extended header size fields, level 2 headers 2-byte ones.
    const int sizeBytes = level == 3 ? 4 : 2;
    auto putSize = [sizeBytes](QByteArray& out, quint32 size) {
        if (sizeBytes == 4)
            arckit::put32(out, size);
        else
            arckit::put16(out, quint16(size));
    };
    QByteArray permission;
    arckit::put16(permission, quint16(mode));
    // The header CRC header (two zero bytes for now) and the permission header come first, then
    // the caller's headers.
    Extended all = Extended {{0x00, QByteArray(2, '\0')}, {0x50, permission}} + extended;
    QByteArray chain;
    // Every extended header is preceded by the size of the next one: 1 type byte + data + the size
    // field itself, so the CRC header at level 2 gives 1 + 2 + 2 = 5, and the last size is 0 to
    // end the chain.
    putSize(chain, quint32(1 + all.first().second.size() + sizeBytes));
    for (qsizetype i = 0; i < all.size(); ++i) {
        chain += char(all[i].first) + all[i].second;
        putSize(chain, i + 1 < all.size() ? quint32(1 + all[i + 1].second.size() + sizeBytes) : 0);
    }
    QByteArray h;
    // At level 3 the first word is 4; at level 2 it is the header size, written as 0 here and
    // patched once the length is known.
    arckit::put16(h, level == 3 ? 4 : 0);
    h += method;
    arckit::put32(h, quint32(data.size()));
    arckit::put32(h, quint32(data.size()));
    arckit::put32(h, 1078668306);  // 2004-03-07
    h += char(0x20);
    h += char(level);
    // CRC-16 of the member data itself, separate from the header CRC.
    arckit::put16(h, arckit::lhaCrc16(reinterpret_cast<const uchar*>(data.constData()), data.size()));
    h += 'U';
    if (level == 3)
        arckit::put32(h, 0);
    // Offset of the CRC header's two bytes: past the first next-size field and the 0x00 type byte,
    // so 24 + 2 + 1 = 27 at level 2 and 28 + 4 + 1 = 33 at level 3.
    const qsizetype crcAt = h.size() + sizeBytes + 1;
    h += chain;
    if (level == 3)
        qToLittleEndian(quint32(h.size()), h.data() + 24);
    else
        qToLittleEndian(quint16(h.size()), h.data());
    // The CRC covers the whole header while its own two bytes are still zero, then goes in low
    // byte first.
    const quint16 crc = arckit::lhaCrc16(reinterpret_cast<const uchar*>(h.constData()), h.size());
    h[crcAt] = char(crc & 0xFF);
    h[crcAt + 1] = char(crc >> 8);
    return h + data;
}

struct LhaCase {
    const char* name;
    QByteArray (*archive)();
    const char* folder;   // as the listing shows it
    const char* file;
    const char* original;
    const char* onDisk;   // the member extracted, relative to the target; null: not extracted
};

const LhaCase cases[] = {
    {"link", [] { return member(2, "-lhd-", 0120777, {{0x02, "bin\xFF"}, {0x01, "sh|../busybox"}}, {}); },
        "bin\\", "sh", "", "bin/sh"},
    {"link_split_in_its_target", [] { return member(2, "-lhd-", 0120777, {{0x02, "bin\xFFsh|..\xFF"}, {0x01, "busybox"}}, {}); },
        "bin\\", "sh", "", "bin/sh"},
    {"utf16_names",
        [] {
            return member(2, "-lh0-", 0100644, {{0x45, utf16(QStringLiteral("フォルダ/"))}, {0x44, utf16(QStringLiteral("日本語.txt"))}},
                "japanese\n");
        },
        "フォルダ\\", "日本語.txt", "9", "フォルダ/日本語.txt"},
    {"level3", [] { return member(3, "-lh0-", 0100644, {{0x01, "level3.txt"}}, "third level\n"); }, "\\", "level3.txt",
        "12", "level3.txt"},
    // The listing only: a member over 4 GiB, its sizes in the 64-bit extended header.
    {"size_64bit",
        [] {
            QByteArray sizes;
            arckit::put32(sizes, 5);
            arckit::put32(sizes, 0);
            arckit::put32(sizes, 1);
            arckit::put32(sizes, 1);
            return member(2, "-lh0-", 0100644, {{0x01, "big.bin"}, {0x42, sizes}}, "hello");
        },
        "\\", "big.bin", "4,294,967,297", nullptr},
    // Names in Shift-JIS (CP932), as DOS and Windows packers write them; "表" ends in 0x5C.
    {"shift_jis",
        [] { return member(2, "-lh0-", 0100644, {{0x02, "\x8E\x91\x97\xBF\xFF"}, {0x01, "\x95\x5C\x8E\xA6.txt"}}, "sjis"); },
        "資料\\", "表示.txt", "4", "資料/表示.txt"},
};

class LhaListingTest : public ArchiveFixture, public ::testing::WithParamInterface<LhaCase> {};

TEST_P(LhaListingTest, ListsWhatExtractionMakes)
{
    const LhaCase& c = GetParam();
    // The trailing zero byte ends the archive after its single member.
    writeFile(QStringLiteral("a.lzh"), c.archive() + QByteArray(1, '\0'));
    cUnLHA driver;
    ASSERT_EQ(driver.SetArcFile(path(QStringLiteral("a.lzh"))), 1);
    EXPECT_EQ(driver.FilePath(0), QString::fromUtf8(c.folder));
    EXPECT_EQ(driver.FileName(0), platform::DecodeFileName(c.file));
    EXPECT_EQ(driver.FileOriginal(0), QString::fromUtf8(c.original));
    // size_64bit has no onDisk entry, so it stops after the listing checks.
    if (!c.onDisk)
        return;
    // Extracts every member into out/; the path the member lands on is compared with what the
    // listing showed.
    driver.setCommandLine(QStringLiteral("x -m1 ") + path(QStringLiteral("a.lzh")) + QLatin1Char(' ') + path(QStringLiteral("out/"))
        + QStringLiteral(" *.*"));
    EXPECT_EQ(driver.ReturnCode(), 0) << qPrintable(driver.ErrString());
    EXPECT_TRUE(exists(QStringLiteral("out/") + QString::fromUtf8(c.onDisk)));
}

INSTANTIATE_TEST_SUITE_P(Members, LhaListingTest, ::testing::ValuesIn(cases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
