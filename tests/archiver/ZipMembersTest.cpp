// ZIP archives as other packers write them, made by Python's zipfile at test time: the listing
// and the extraction agree on what each member is.
#include "archiver/cUnZip.h"

#include "tests/archiver/ArchiveFixture.h"

#include <QFileInfo>

using namespace duopane::test;

namespace {

struct ZipCase {
    const char* name;
    // Python statements writing to the ZipFile z (zipfile imported).
    const char* members;
    const char* listing;  // "path|name" per entry, as the listing shows them, ";" between
    const char* files;    // the files extracted, " " between
    const char* folders;  // the folders extracted, " " between
    int code;
};

const ZipCase cases[] = {
    {"dos_folder_attribute",
        "i = zipfile.ZipInfo('docs'); i.create_system = 0; i.external_attr = 0x10; z.writestr(i, '')\n"
        "z.writestr('docs/a.txt', 'alpha')\n",
        "docs\\|;docs\\|a.txt", "docs/a.txt", "docs", 0},
};

class ZipMembersTest : public ArchiveFixture, public ::testing::WithParamInterface<ZipCase> {};

TEST_P(ZipMembersTest, ListingAndExtractionAgree)
{
    const ZipCase& c = GetParam();
    const QString archive = path(QStringLiteral("a.zip"));
    ASSERT_EQ(run(QStringLiteral("python3"), {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile\nwith zipfile.ZipFile(sys.argv[1], 'w') as z:\n")
                      + QString::fromLatin1(c.members).replace(QLatin1String("\n"), QLatin1String("\n    ")).prepend(QLatin1String("    ")),
                  archive}),
        0);
    cUnZip driver;
    const int count = driver.SetArcFile(archive);
    QStringList listing;
    for (int i = 0; i < count; ++i)
        listing << driver.FilePath(i) + QLatin1Char('|') + driver.FileName(i);
    EXPECT_EQ(listing.join(QLatin1Char(';')).toStdString(), c.listing);
    driver.setCommandLine(QStringLiteral("-x -o ") + archive + QLatin1Char(' ') + path(QStringLiteral("out/")) + QStringLiteral(" *.*"));
    EXPECT_EQ(driver.ReturnCode(), c.code) << qPrintable(driver.ErrString());
    EXPECT_EQ(filesBelow(path(QStringLiteral("out"))).join(QLatin1Char(' ')).toStdString(), c.files);
    for (const QString& folder : QString::fromLatin1(c.folders).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        EXPECT_TRUE(QFileInfo(path(QStringLiteral("out/") + folder)).isDir()) << qPrintable(folder);
}

INSTANTIATE_TEST_SUITE_P(Members, ZipMembersTest, ::testing::ValuesIn(cases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
