// Archives our libraries used to refuse or to pass as sound: a RAR5 set of volumes opened at any
// of them, a ZIP with bytes between its members, and a damaged LHA member, which must end in an
// error and leave nothing behind.
#include "archiver/engine/cUnLHA.h"
#include "archiver/engine/cUnRAR.h"
#include "archiver/engine/cUnZip.h"

#include "tests/archiver/ArchiveFixture.h"

#include <QDir>
#include <QFile>

using namespace duopane::test;

namespace {

class VolumeAndDamageTest : public ArchiveFixture {
protected:
    // Copies archives of the test data into the work folder.
    void copyData(const QStringList& names)
    {
        for (const QString& name : names)
            ASSERT_TRUE(QFile::copy(QStringLiteral(DUOPANE_ARCHIVE_DATA "/") + name, path(name))) << qPrintable(name);
    }
    QStringList listed(cArchiverDriver& driver, const QString& archive)
    {
        QStringList names;
        const int count = driver.SetArcFile(archive);
        for (int i = 0; i < count; ++i)
            names << (driver.FilePath(i) == QLatin1String("\\") ? QString() : driver.FilePath(i)) + driver.FileName(i);
        return names;
    }
    // The tree bsdtar extracts from the same archive.
    QStringList bsdtarTree(const QString& archive, const QString& folder)
    {
        QDir().mkpath(path(folder));
        EXPECT_EQ(run(QStringLiteral("bsdtar"), {QStringLiteral("-xf"), archive, QStringLiteral("-C"), path(folder)}), 0);
        return filesBelow(path(folder));
    }
};

const QStringList solidSet {"test_read_format_rar5_multiarchive_solid.part01.rar",
    "test_read_format_rar5_multiarchive_solid.part02.rar", "test_read_format_rar5_multiarchive_solid.part03.rar",
    "test_read_format_rar5_multiarchive_solid.part04.rar"};

// The members and their CRC-32 as libarchive's own test of this set knows them; bsdtar, handed one
// volume, reads only what that volume holds.
const QList<QPair<QString, quint32>> solidMembers {{"cebula.txt", 0x7E5EC49E}, {"elf-Linux-ARMv7-ls", 0x886F91EB},
    {"test.bin", 0x7cca70cd}, {"test1.bin", 0x7e13b2c6}, {"test2.bin", 0xf166afcb}, {"test3.bin", 0x9fb123d9},
    {"test4.bin", 0x10c43ed4}, {"test5.bin", 0xb9d155f2}, {"test6.bin", 0x36a448ff}};

TEST_F(VolumeAndDamageTest, SolidRar5VolumesOpenFromAnyOfThem)
{
    copyData(solidSet);
    QStringList names;
    for (const auto& member : solidMembers)
        names << member.first;
    for (const QString& volume : {solidSet.first(), solidSet.at(2), solidSet.last()}) {
        SCOPED_TRACE(qPrintable(volume));
        cUnRAR driver;
        EXPECT_TRUE(driver.CheckArchive(path(volume)));
        QStringList listedNames = listed(driver, path(volume));
        listedNames.sort();
        EXPECT_EQ(listedNames, names);
        const QString out = QStringLiteral("out-") + volume.right(10);
        driver.setCommandLine(QStringLiteral(" -x -u  -y ") + path(volume) + u' ' + path(out + u'/') + QStringLiteral(" *.*"));
        ASSERT_EQ(driver.ReturnCode(), 0) << qPrintable(driver.ErrString());
        EXPECT_EQ(filesBelow(path(out)), names);
        for (const auto& [name, crc] : solidMembers)
            EXPECT_EQ(ArchiveFixture::crc32(readFile(out + u'/' + name)), crc) << qPrintable(name);
    }
}

TEST_F(VolumeAndDamageTest, AVolumeWithoutTheFirstIsNotReadAsWhole)
{
    copyData({solidSet.at(1)});
    cUnRAR driver;
    driver.setCommandLine(QStringLiteral(" -x -u  -y ") + path(solidSet.at(1)) + u' ' + path(QStringLiteral("out/"))
        + QStringLiteral(" *.*"));
    EXPECT_NE(driver.ReturnCode(), 0);
}

TEST_F(VolumeAndDamageTest, ZipWithPaddingBetweenMembersIsRead)
{
    for (const QString& name : {QStringLiteral("test_read_format_zip_padded1.zip"),
             QStringLiteral("test_read_format_zip_padded2.zip"), QStringLiteral("test_read_format_zip_padded3.zip")}) {
        SCOPED_TRACE(qPrintable(name));
        copyData({name});
        const QString out = QStringLiteral("out-") + name.right(5);
        const QStringList peer = bsdtarTree(path(name), QStringLiteral("peer-") + name.right(5));
        cUnZip driver;
        EXPECT_TRUE(driver.CheckArchive(path(name)));
        EXPECT_EQ(listed(driver, path(name)).size(), peer.size());
        driver.setCommandLine(QStringLiteral(" -x -i --j -o ") + path(name) + u' ' + path(out + u'/') + QStringLiteral(" *.*"));
        ASSERT_EQ(driver.ReturnCode(), 0) << qPrintable(driver.ErrString());
        EXPECT_EQ(filesBelow(path(out)), peer);
        for (const QString& f : peer)
            EXPECT_EQ(readFile(out + u'/' + f), readFile(QStringLiteral("peer-") + name.right(5) + u'/' + f));
    }
}

// A level 2 LHA archive made by our packer, spoilt in its data or in a header: the extraction
// ends with an error of the archive's damage and keeps nothing of that member.
struct Spoilt {
    const char* name;
    int at;  // where, counted from the start of the member's name in its header
    QList<int> codes;  // a spoilt byte of packed data may break its code or only its CRC
};

class LhaDamageTest : public VolumeAndDamageTest, public ::testing::WithParamInterface<Spoilt> {};

TEST_P(LhaDamageTest, DamageIsReportedAndNothingIsKept)
{
    writeFile(QStringLiteral("src/ok.txt"), "fine\n");
    writeFile(QStringLiteral("src/victim.txt"), QByteArray("some text to spoil, long enough to pack\n").repeated(40));
    cUnLHA packer;
    writeFile(QStringLiteral("list.txt"), "ok.txt\r\nvictim.txt\r\n");
    packer.setCommandLine(QStringLiteral("a -x1 ") + path(QStringLiteral("a.lzh")) + u' ' + path(QStringLiteral("src/"))
        + QStringLiteral(" @") + path(QStringLiteral("list.txt")));
    ASSERT_EQ(packer.ReturnCode(), 0) << qPrintable(packer.ErrString());
    QByteArray data = readFile(QStringLiteral("a.lzh"));
    const qsizetype name = data.indexOf("victim.txt");
    ASSERT_GT(name, 0);
    const qsizetype spot = name + GetParam().at;
    data[spot] = char(data[spot] ^ 0x55);
    writeFile(QStringLiteral("a.lzh"), data);
    QDir().mkpath(path(QStringLiteral("peer")));
    QByteArray told;
    EXPECT_NE(run(QStringLiteral("bsdtar"), {QStringLiteral("-xf"), path(QStringLiteral("a.lzh")), QStringLiteral("-C"),
                  path(QStringLiteral("peer"))}, {}, &told),
        0);
    cUnLHA driver;
    driver.setCommandLine(QStringLiteral("x -m1 ") + path(QStringLiteral("a.lzh")) + u' ' + path(QStringLiteral("out/"))
        + QStringLiteral(" *.*"));
    EXPECT_TRUE(GetParam().codes.contains(driver.ReturnCode())) << qPrintable(driver.ErrString());
    EXPECT_FALSE(exists(QStringLiteral("out/victim.txt")));
}

const Spoilt spoilt[] = {
    {"data", 24, {0x800C, 0x8014}},
    {"header", 2, {0x8017}},
};

INSTANTIATE_TEST_SUITE_P(Spots, LhaDamageTest, ::testing::ValuesIn(spoilt),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
