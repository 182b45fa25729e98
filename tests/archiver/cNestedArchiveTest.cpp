// An archive inside an archive: its private copy is taken over only when it is an archive, and the
// copy's folder goes when the nested archive does, links in it left pointing at what they pointed.
#include "archiver/engine/cNestedArchive.h"

#include "tests/archiver/ArchiveFixture.h"

#include <QDir>
#include <QFile>

using namespace duopane::test;

namespace {

class NestedArchiveTest : public ArchiveFixture {};

TEST_F(NestedArchiveTest, TheCopysFolderGoesWithItAndNothingOutside)
{
    writeFile(QStringLiteral("src/a.txt"), "alpha\n");
    writeFile(QStringLiteral("keep/precious.txt"), "keep me\n");
    const QString temp = path(QStringLiteral("temp/"));
    QDir().mkpath(temp + QStringLiteral("DPXm-abc123/pkg"));
    ASSERT_EQ(run(QStringLiteral("tar"), {QStringLiteral("-cJf"), temp + QStringLiteral("DPXm-abc123/pkg/data.tar.xz"),
                  QStringLiteral("a.txt")}, path(QStringLiteral("src"))),
        0);
    // A link in the private folder leading out: removing the folder must not follow it.
    QFile::link(path(QStringLiteral("keep")), temp + QStringLiteral("DPXm-abc123/out"));
    auto nested = cNestedArchive::Adopt(temp + QStringLiteral("DPXm-abc123/pkg/data.tar.xz"), temp);
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->Archive(), temp + QStringLiteral("DPXm-abc123/pkg/data.tar.xz"));
    EXPECT_EQ(nested->PrivateFolder(), temp + QStringLiteral("DPXm-abc123"));
    nested.reset();
    EXPECT_FALSE(QFileInfo::exists(temp + QStringLiteral("DPXm-abc123")));
    EXPECT_EQ(readFile(QStringLiteral("keep/precious.txt")), QByteArray("keep me\n"));
}

TEST_F(NestedArchiveTest, OnlyAnArchiveInAPrivateFolderIsTakenOver)
{
    const QString temp = path(QStringLiteral("temp/"));
    writeFile(QStringLiteral("temp/DPXm-x1/readme.txt"), "text\n");
    writeFile(QStringLiteral("temp/DPXm-x2/notes"), "no archive either\n");
    writeFile(QStringLiteral("elsewhere/a.zip"), "PK\x05\x06" + QByteArray(18, '\0'));
    EXPECT_EQ(cNestedArchive::Adopt(temp + QStringLiteral("DPXm-x1/readme.txt"), temp), nullptr);
    EXPECT_EQ(cNestedArchive::Adopt(temp + QStringLiteral("DPXm-x2/notes"), temp), nullptr);
    EXPECT_EQ(cNestedArchive::Adopt(path(QStringLiteral("elsewhere/a.zip")), temp), nullptr);
    EXPECT_EQ(cNestedArchive::Adopt(temp + QStringLiteral("DPXm-x1/../../elsewhere/a.zip"), temp), nullptr);
    // Nothing was taken over, so nothing was removed.
    EXPECT_TRUE(exists(QStringLiteral("temp/DPXm-x1/readme.txt")));
    EXPECT_TRUE(exists(QStringLiteral("elsewhere/a.zip")));
}

} // namespace
