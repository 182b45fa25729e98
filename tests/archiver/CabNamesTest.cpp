// Cabinet member names as stored by packers on other systems: a Shift-JIS name keeps its 0x5C
// trail byte, and folders still separate where the name is text.
#include "archiver/engine/cUnCab.h"

#include "tests/archiver/ArchiveFixture.h"

#include <QFile>

using namespace duopane::test;

namespace {

struct CabName {
    const char* name;
    QByteArray stored;  // replaces the 8-byte placeholder name gcab wrote
    QList<QByteArray> onDisk;
};

const CabName cases[] = {
    {"shift_jis", "\x95\x5C\x8E\xA6.txt", {"dd", "dd/bb.txt", "\x95\x5C\x8E\xA6.txt"}},
    {"text", "zz\\y.txt", {"dd", "dd/bb.txt", "zz", "zz/y.txt"}},
};

class CabNamesTest : public ArchiveFixture, public ::testing::WithParamInterface<CabName> {};

TEST_P(CabNamesTest, NamesAreMadeAsStored)
{
    writeFile(QStringLiteral("src/aaaa.txt"), "hello");
    writeFile(QStringLiteral("src/dd/bb.txt"), "there");
    run(QStringLiteral("gcab"), {QStringLiteral("-c"), path(QStringLiteral("n.cab")), QStringLiteral("aaaa.txt"),
                                    QStringLiteral("dd/bb.txt")},
        path(QStringLiteral("src")));
    QFile file(path(QStringLiteral("n.cab")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray data = file.readAll();
    ASSERT_EQ(GetParam().stored.size(), 8);
    data.replace("aaaa.txt", GetParam().stored);
    file.seek(0);
    file.write(data);
    file.close();
    cUnCab driver;
    driver.setCommandLine(QStringLiteral("-x -o ") + path(QStringLiteral("n.cab")) + QLatin1Char(' ') + path(QStringLiteral("out/"))
        + QStringLiteral(" *.*"));
    EXPECT_EQ(driver.ReturnCode(), 0) << qPrintable(driver.ErrString());
    EXPECT_EQ(pathsBelow(QFile::encodeName(path(QStringLiteral("out")))), GetParam().onDisk);
}

INSTANTIATE_TEST_SUITE_P(Names, CabNamesTest, ::testing::ValuesIn(cases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
