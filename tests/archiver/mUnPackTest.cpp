#include "archiver/engine/mUnPack.h"

#include "archiver/engine/ArchiverState.h"
#include "common/mmFile.h"
#include "tests/archiver/AceWriter.h"
#include "tests/archiver/ArchiveFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace duopane::test;
using platform::QuestionKind;

namespace {

class UnPackListsTest : public ArchiveFixture {
protected:
    void SetUp() override
    {
        ArchiveFixture::SetUp();
        QDir().mkpath(path(QStringLiteral("temp")));
        TheArchiverState().tempFolder = path(QStringLiteral("temp/"));
    }
    void TearDown() override
    {
        TheArchiverState() = ArchiverState();
        ArchiveFixture::TearDown();
    }
    QString sampleZip()
    {
        makeSampleTree(QStringLiteral("src"));
        run(QStringLiteral("zip"), {QStringLiteral("-r"), QStringLiteral("-q"), QStringLiteral("../sample.zip"),
                                       QStringLiteral(".")},
            path(QStringLiteral("src")));
        return path(QStringLiteral("sample.zip"));
    }
};

TEST_F(UnPackListsTest, SelectionListFromItemKeys)
{
    const struct {
        QStringList keys;
        QString list;
    } cases[] = {
        {{}, {}},
        {{QStringLiteral("\\a.txt")}, QStringLiteral("a.txt\r\n")},
        {{QStringLiteral("\\docs\\")}, QStringLiteral("docs/*.*\r\n")},
        {{QStringLiteral("\\docs\\img\\c.png"), QStringLiteral("\\my file.txt")},
            QStringLiteral("docs/img/c.png\r\n\"my file.txt\"\r\n")},
        {{QStringLiteral("\\a,b.txt")}, QStringLiteral("\"a,b.txt\"\r\n")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mUnPack::SelectionList(c.keys), c.list) << c.keys.join(u'|').toStdString();
}

TEST_F(UnPackListsTest, ReorderPutsFolderPatternsLast)
{
    EXPECT_EQ(mUnPack::ReorderList(QStringLiteral("docs/*.*\r\na.txt\r\n\r\nimg/*.*\r\nb.txt\r\n")),
        QStringLiteral("a.txt\r\nb.txt\r\ndocs/*.*\r\nimg/*.*\r\n"));
    EXPECT_EQ(mUnPack::ReorderList(QStringLiteral("\r\n")), QString());
}

TEST_F(UnPackListsTest, PackingListKeepsOnlyWhatExists)
{
    makeSampleTree(QStringLiteral("src"));
    writeFile(QStringLiteral("src/my file.txt"), "x");
    const QString list = QStringLiteral(" readme.txt \r\ndocs\r\nmissing.txt\r\nmy file.txt\r\n\r\n");
    EXPECT_EQ(mUnPack::PackingList(path(QStringLiteral("src")), list, QStringLiteral("\\")),
        QStringLiteral("readme.txt\r\ndocs\\\r\n\"my file.txt\""));
    EXPECT_EQ(mUnPack::PackingList(path(QStringLiteral("src")), list, QString()),
        QStringLiteral("readme.txt\r\ndocs\r\n\"my file.txt\""));
}

TEST_F(UnPackListsTest, ListFileLivesInTheTempFolder)
{
    const QString file = mUnPack::WriteListFile(QStringLiteral("a.txt\r\ndocs/*.*"));
    ASSERT_FALSE(file.isEmpty());
    EXPECT_EQ(QFileInfo(file).absolutePath() + u'/', TheArchiverState().tempFolder);
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("DPX")));
    EXPECT_EQ(readFile(QStringLiteral("temp/") + QFileInfo(file).fileName()), "a.txt\r\ndocs/*.*\r\n");
    EXPECT_NE(mUnPack::WriteListFile(QStringLiteral("a")), file);

    TheArchiverState().tempFolder = path(QStringLiteral("gone/"));
    EXPECT_TRUE(mUnPack::WriteListFile(QStringLiteral("a")).isEmpty());
}

TEST_F(UnPackListsTest, RunnerExtractsThroughTheKindsDriver)
{
    const QString zip = sampleZip();
    TheArchiverState().currentKind = ArchiverKind::Zip;
    const QString list = mUnPack::WriteListFile(QStringLiteral("docs/*.*"));
    ASSERT_TRUE(mUnPack::RunExtraction(0, QStringLiteral(" -x -i --j -o"), zip, path(QStringLiteral("out")),
        u'@' + list));
    EXPECT_EQ(filesBelow(path(QStringLiteral("out"))),
        (QStringList{QStringLiteral("docs/a.txt"), QStringLiteral("docs/img/a.png")}));
}

TEST_F(UnPackListsTest, RunnerReportsAFailureInTheExtractionBox)
{
    writeFile(QStringLiteral("broken.zip"), "PK\x03\x04 not really a zip");
    TheArchiverState().currentKind = ArchiverKind::Zip;
    prompt().expect(QuestionKind::SystemMessageBox, QStringLiteral("Extraction Message"), 1);
    EXPECT_FALSE(mUnPack::RunExtraction(0, QStringLiteral(" -x -i --j -o"), path(QStringLiteral("broken.zip")),
        path(QStringLiteral("out")), QStringLiteral("*.*")));
    EXPECT_TRUE(prompt().allAnswered());
}

TEST_F(UnPackListsTest, AceArchiveThatCannotBeOpenedIsAFailedExtraction)
{
    writeFile(QStringLiteral("garbage.ace"), "not an ace archive at all");
    TheArchiverState().currentKind = ArchiverKind::Ace;
    for (const QString& name : {QStringLiteral("garbage.ace"), QStringLiteral("missing.ace")}) {
        SCOPED_TRACE(name.toStdString());
        prompt().clear();
        prompt().expect(QuestionKind::SystemMessageBox, QStringLiteral("Can not open archive file"), 1);
        EXPECT_FALSE(mUnPack::RunExtraction(0, QStringLiteral("-D"), path(name), path(QStringLiteral("out")),
            QStringLiteral("*.*")));
        EXPECT_TRUE(prompt().allAnswered());
        EXPECT_EQ(prompt().asked().value(0).title, QStringLiteral("Extraction Message"));
    }
    EXPECT_TRUE(filesBelow(path(QStringLiteral("out"))).isEmpty());
}

TEST_F(UnPackListsTest, AceArchiveExtractsThroughTheRunner)
{
    if (!have(QStringLiteral("unace")))
        GTEST_SKIP() << "unace is not installed";
    writeFile(QStringLiteral("sample.ace"), aceArchive({{"readme.txt", "read me"}, {"docs\\a.txt", "alpha"}}));
    TheArchiverState().currentKind = ArchiverKind::Ace;
    EXPECT_TRUE(mUnPack::RunExtraction(0, QStringLiteral("-D"), path(QStringLiteral("sample.ace")),
        path(QStringLiteral("out")), QStringLiteral("*.*")));
    EXPECT_EQ(filesBelow(path(QStringLiteral("out"))), (QStringList{QStringLiteral("docs/a.txt"), QStringLiteral("readme.txt")}));
    EXPECT_TRUE(prompt().asked().isEmpty());
}

} // namespace
