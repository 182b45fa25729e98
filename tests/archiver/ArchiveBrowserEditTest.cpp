// Changing a ZIP or LHA archive from its browser: deleting members after the question, adding
// dropped or pasted files at the root or into a folder, and the extraction of a list file
// dropped into a folder.
#include "archiver/cArcMemberMimeData.h"
#include "archiver/fArcMain.h"
#include "common/mmFileOper.h"
#include "tests/archiver/BrowserFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMimeData>
#include <QTest>
#include <QTreeView>

using namespace duopane::test;
using platform::QuestionKind;

namespace {

// Two files at the root, one inside docs and one two levels down in docs/img, so the tests can
// work at the root and in nested folders.
const QList<QPair<QByteArray, QByteArray>> sample {
    {"a.txt", "alpha\n"}, {"keep.txt", "kept\n"}, {"docs/b.txt", "bravo\n"}, {"docs/img/c.png", "charlie\n"}};

// The tests are parameterized by archive kind, and each one runs once per kind instantiated at the
// end of the file.
class BrowserEditTest : public BrowserFixture, public ::testing::WithParamInterface<ArchiveKindCase> {
protected:
    // The archive's name has a space: the command lines must quote it.
    fArcMain* openSample()
    {
        const QString made = makeArchive(GetParam(), sample);
        // Keeps the folder and suffix of the made archive and only changes its base name. A failed
        // rename is reported, but the open is still tried.
        const QString spaced = QFileInfo(made).path() + QStringLiteral("/my archive.") + QFileInfo(made).suffix();
        EXPECT_TRUE(QFile::rename(made, spaced));
        return open(spaced);
    }
    // Every file of the archive, as the browser lists them after a fresh fill.
    QStringList members()
    {
        QStringList out;
        fArcMain* window = fArcMain::Instance();
        // ShowFolder moves the browser, so the folder being shown is remembered and restored
        // before returning.
        const QString shown = window->CurrentKey();
        EXPECT_TRUE(settle());
        // Lists the archive from its root. Each file row is prefixed with its folder key, minus
        // the leading backslash and with slashes in place of backslashes. For example, key
        // "\docs\img\" and row "c.png" give "docs/img/c.png". Folder rows end in '/' and are
        // skipped.
        fill(QStringLiteral("\\"));
        for (const QString& key : nodes()) {
            window->ShowFolder(key);
            for (const QString& row : rows()) {
                if (!row.endsWith(u'/'))
                    out << key.mid(1).replace(u'\\', u'/') + row;
            }
        }
        window->ShowFolder(shown);
        // Sorting makes the comparisons independent of the order in which folders and rows are
        // listed.
        out.sort();
        return out;
    }
};

} // namespace

TEST_P(BrowserEditTest, DeletesTheSelectionAfterTheQuestion)
{
    fArcMain* window = openSample();
    ASSERT_NE(window, nullptr);
    select({QStringLiteral("a.txt")});
    prompt().expect(QuestionKind::MessageBox, QStringLiteral("a.txt"), 1);  // "&No"
    window->DeleteMembers();
    EXPECT_EQ(members(), (QStringList {"a.txt", "docs/b.txt", "docs/img/c.png", "keep.txt"}));

    select({QStringLiteral("a.txt"), QStringLiteral("docs")});
    prompt().expect(QuestionKind::MessageBox, QStringLiteral("docs/*.*\r\na.txt\r\n"), 0);
    window->DeleteMembers();
    EXPECT_TRUE(settle());
    EXPECT_TRUE(prompt().allAnswered());
    EXPECT_EQ(prompt().asked().last().title, QStringLiteral("Deleting..."));
    EXPECT_EQ(prompt().asked().last().buttons.mid(0, 2), (QStringList {"&Yes", "&No"}));
    // After a.txt and docs are deleted, only keep.txt is left at the root.
    EXPECT_EQ(rows(), QStringList {"keep.txt"});
    EXPECT_EQ(members(), QStringList {"keep.txt"});
}

TEST_P(BrowserEditTest, AddsDroppedFilesAtTheRootAndIntoAFolder)
{
    fArcMain* window = openSample();
    ASSERT_NE(window, nullptr);
    writeFile(QStringLiteral("new/n1.txt"), "new one\n");
    writeFile(QStringLiteral("new/sub/n2.txt"), "new two\n");
    // Two items are dropped: the file n1.txt and the folder sub. The folder goes in under its own
    // name, giving sub/n2.txt.
    prompt().expect(QuestionKind::MessageBox, QStringLiteral("Compress 2 files and folders ?"), 0);
    ASSERT_TRUE(dropFiles({path(QStringLiteral("new/n1.txt")), path(QStringLiteral("new/sub"))}));
    // Compression finishes asynchronously, so the test waits up to 60 seconds for the new row to
    // appear.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows().contains(QStringLiteral("n1.txt")); }, 60000));
    EXPECT_EQ(prompt().asked().last().title, QStringLiteral("Compressing..."));
    // Folder rows come before file rows in the listing.
    EXPECT_EQ(rows(), (QStringList {"docs/", "sub/", "a.txt", "keep.txt", "n1.txt"}));

    // Into docs\img\: the items go below that folder of the archive.
    window->ShowFolder(QStringLiteral("\\docs\\img\\"));
    prompt().expect(QuestionKind::MessageBox, QStringLiteral("Compress 1 files"), 0);
    // Calls AcceptFiles directly with docs\img shown, so the file is added as docs/img/n1.txt.
    ASSERT_TRUE(window->AcceptFiles({path(QStringLiteral("new/n1.txt"))}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows().contains(QStringLiteral("n1.txt")); }, 60000));
    // After the refresh, the browser is still showing the folder the file was added to.
    EXPECT_EQ(window->CurrentKey(), QStringLiteral("\\docs\\img\\"));
    EXPECT_EQ(members(), (QStringList {"a.txt", "docs/b.txt", "docs/img/c.png", "docs/img/n1.txt", "keep.txt", "n1.txt",
                             "sub/n2.txt"}));
    // The staging folder is gone again.
    EXPECT_EQ(filesBelow(temp()).filter(QStringLiteral("n1.txt")), QStringList {});

    // "&No" adds nothing.
    prompt().expect(QuestionKind::MessageBox, QStringLiteral("Compress"), 1);
    // Declining is confirmed by waiting for the question to be answered. The member count must
    // still be the seven from before.
    window->AcceptFiles({path(QStringLiteral("new/n1.txt"))});
    EXPECT_TRUE(QTest::qWaitFor([&] { return prompt().allAnswered(); }, 60000));
    EXPECT_EQ(members().size(), 7);
}

TEST_P(BrowserEditTest, PastedFilesAreAddedButNotTheBrowsersOwnListFile)
{
    fArcMain* window = openSample();
    ASSERT_NE(window, nullptr);
    select({QStringLiteral("a.txt")});
    QString listFile;
    // copyOut hands back the path of the list file written for the selection.
    copyOut(&listFile);
    ASSERT_FALSE(listFile.isEmpty());
    // Pasting the browser's own members back offers them from the temp folder: refused.
    EXPECT_FALSE(window->PasteIn());

    writeFile(QStringLiteral("new/pasted.txt"), "pasted\n");
    // The clipboard takes ownership of the QMimeData passed to setMimeData, so it is not deleted
    // here.
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(path(QStringLiteral("new/pasted.txt")))});
    QApplication::clipboard()->setMimeData(data);
    prompt().expect(QuestionKind::MessageBox, QStringLiteral("Compress 1 files"), 0);
    EXPECT_TRUE(window->PasteIn());
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows().contains(QStringLiteral("pasted.txt")); }, 60000));
}

TEST_P(BrowserEditTest, AListFileDroppedInAFolderBringsTheMembersThere)
{
    fArcMain* window = openSample();
    ASSERT_NE(window, nullptr);
    window->ShowFolder(QStringLiteral("\\docs\\"));
    // A file and a folder are copied from inside docs. Extraction places them relative to docs:
    // b.txt and img/c.png, with no docs/ prefix.
    select({QStringLiteral("b.txt"), QStringLiteral("img")});
    QString listFile;
    copyOut(&listFile);
    ASSERT_FALSE(listFile.isEmpty());
    QDir().mkpath(path(QStringLiteral("target")));
    // The extraction question names the member with its archive path, "docs\b.txt".
    prompt().expect(QuestionKind::MessageBox, QStringLiteral("docs\\b.txt"), 0);
    // A file manager moves the list file into the target; the shell reports its arrival.
    QString target = path(QStringLiteral("target"));
    // Moves the list file by name from its folder into the target folder, as a file manager would.
    ASSERT_TRUE(mmFileOper::ShellMove(nullptr, QFileInfo(listFile).path(), target, QFileInfo(listFile).fileName(), false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return exists(QStringLiteral("target/b.txt")); }, 60000));
    EXPECT_EQ(prompt().asked().last().title, QStringLiteral("Extracting..."));
    EXPECT_EQ(filesBelow(path(QStringLiteral("target"))), (QStringList {"b.txt", "img/c.png"}));
    EXPECT_EQ(readFile(QStringLiteral("target/b.txt")), QByteArray("bravo\n"));
    // The list file is used up by the extraction and no longer exists.
    EXPECT_FALSE(QFile::exists(listFile));
}

// Instantiates only the first two archive kinds from archiveKinds().
INSTANTIATE_TEST_SUITE_P(Kinds, BrowserEditTest,
    ::testing::Values(archiveKinds().at(0), archiveKinds().at(1)),
    [](const auto& info) { return std::string(info.param.name); });
