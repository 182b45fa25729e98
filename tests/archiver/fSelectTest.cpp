// The item picker over a real folder: the panel's selection becomes the file list, OK follows it,
// the folder follows the panel, and the panel fills the window above the buttons.
#include "archiver/fSelect.h"

#include "folderbrowser/BrivoFolderBrowser.h"
#include "platform/browser/BrowserControl.h"
#include "platform/browser/ShellFolderView.h"
#include "tests/archiver/ArchiveFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include <sys/stat.h>

using namespace duopane::test;

namespace {

// Each test starts with a picker shown over pick/, which holds a.txt, b.txt, a docs folder
// containing c.txt, a named pipe and a symbolic link. The picker is destroyed before the fixture
// is torn down.
class PickerTest : public ArchiveFixture {
protected:
    void SetUp() override
    {
        // The variable is set before the fixture's own SetUp runs and before the picker is built,
        // so it is already in place when they start.
        qputenv("DUOPANE_NO_WEB_ENGINE", "1");
        ArchiveFixture::SetUp();
        writeFile(QStringLiteral("pick/a.txt"), "a");
        writeFile(QStringLiteral("pick/b.txt"), "b");
        writeFile(QStringLiteral("pick/docs/c.txt"), "c");
        // Items that are neither files nor folders.
        ::mkfifo(QFile::encodeName(path(QStringLiteral("pick/pipe"))).constData(), 0600);
        // QFile::link makes pick/dangling point at pick/gone, which is never written, so the link
        // has no target.
        QFile::link(path(QStringLiteral("pick/gone")), path(QStringLiteral("pick/dangling")));
        // The folder keeps its trailing slash because SelFolder_URL and Folder are compared
        // against this same form.
        folder = path(QStringLiteral("pick/"));
        picker = std::make_unique<fSelect>(folder);
        picker->resize(640, 480);
        picker->show();
    }
    void TearDown() override
    {
        // The picker is destroyed before the scripted prompt is checked, so any question it asks
        // while closing is counted too.
        picker.reset();
        EXPECT_TRUE(prompt().allAnswered());
        ArchiveFixture::TearDown();
    }

    // folderView() is dereferenced without a check, so this needs the browser to have built its
    // view already.
    platform::ShellFolderView& view() { return *picker->browser()->folderView(); }
    QPushButton* button(const char* name) { return picker->findChild<QPushButton*>(QLatin1String(name)); }
    // Waits until the panel lists the folder.
    bool lists(const QString& want)
    {
        // All four conditions must agree. A matching URL alone could let a selection run against a
        // model that is still loading the previous folder. On timeout the failure names the folder
        // the panel is actually at, and false lets the caller's ASSERT stop the test.
        const bool ok = QTest::qWaitFor([&] {
            return picker->browser()->SelFolder_URL() == want && picker->browser()->browser()->showsFolder()
                && !view().model().isLoading() && view().model().folderPath() == want;
        }, 10000);
        if (!ok)
            ADD_FAILURE() << "the panel is at " << picker->browser()->SelFolder_URL().toStdString();
        return ok;
    }
    void select(const QStringList& names)
    {
        // Clearing first makes the selection exactly the given names, and an empty list leaves
        // nothing selected. Rows are looked up in the model by name, so call this only after
        // lists() has succeeded.
        view().detailsView()->selectionModel()->clearSelection();
        for (const QString& name : names)
            view().setSelected(view().model().rowOfName(name), true);
    }
    bool fileListIs(const QString& want)
    {
        // FileList is polled rather than read once, so the test does not depend on it being
        // updated in the same event as the selection.
        const bool ok = QTest::qWaitFor([&] { return picker->FileList() == want; }, 5000);
        if (!ok)
            ADD_FAILURE() << "the file list is " << picker->FileList().toStdString() << ", not " << want.toStdString();
        return ok;
    }

    QString folder;
    std::unique_ptr<fSelect> picker;
};

TEST_F(PickerTest, SelectionThatExistsBecomesTheFileListAndEnablesOK)
{
    ASSERT_TRUE(lists(folder));
    EXPECT_EQ(picker->windowTitle(), QStringLiteral("Select File or Folder"));
    EXPECT_TRUE(picker->Canceled());
    EXPECT_EQ(picker->Folder(), folder);
    EXPECT_EQ(picker->browser()->Style(), 1);
    EXPECT_FALSE(button("cmdOk")->isEnabled());
    // The list is the chosen names, each followed by CRLF. The pipe and the dangling link never
    // count: choosing only those two gives an empty list and a disabled OK, while pipe plus b.txt
    // gives just "b.txt\r\n".
    const struct {
        QStringList selected;
        QString fileList;
    } cases[] = {
        {{"a.txt", "docs"}, "docs\r\na.txt\r\n"},  // in the view's order, folders first
        {{"b.txt"}, "b.txt\r\n"},
        {{"pipe", "dangling"}, ""},
        {{"pipe", "b.txt"}, "b.txt\r\n"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        select(c.selected);
        ASSERT_TRUE(fileListIs(c.fileList)) << c.selected.join(u',').toStdString();
        EXPECT_EQ(button("cmdOk")->isEnabled(), !c.fileList.isEmpty()) << c.selected.join(u',').toStdString();
    }
}

TEST_F(PickerTest, FolderFollowsThePanelAndOKTakesItsLocation)
{
    ASSERT_TRUE(lists(folder));
    select({QStringLiteral("a.txt")});
    ASSERT_TRUE(fileListIs(QStringLiteral("a.txt\r\n")));
    // The path is passed without a trailing slash; lists() then expects the folder with the slash
    // added.
    picker->browser()->NavigateTV(folder + QStringLiteral("docs"));
    ASSERT_TRUE(lists(folder + QStringLiteral("docs/")));
    EXPECT_EQ(picker->Folder(), folder + QStringLiteral("docs/"));
    // The names chosen in the other folder are not carried over.
    EXPECT_TRUE(picker->FileList().isEmpty());
    EXPECT_FALSE(button("cmdOk")->isEnabled());
    select({QStringLiteral("c.txt")});
    ASSERT_TRUE(fileListIs(QStringLiteral("c.txt\r\n")));
    // OK hides the picker and clears Canceled, while Folder and FileList keep their last values.
    button("cmdOk")->click();
    EXPECT_FALSE(picker->isVisible());
    EXPECT_FALSE(picker->Canceled());
    EXPECT_EQ(picker->Folder(), folder + QStringLiteral("docs/"));
    EXPECT_EQ(picker->FileList(), QStringLiteral("c.txt\r\n"));
}

TEST_F(PickerTest, CancelLeavesItCanceled)
{
    ASSERT_TRUE(lists(folder));
    select({QStringLiteral("a.txt")});
    ASSERT_TRUE(fileListIs(QStringLiteral("a.txt\r\n")));
    button("cmdCancel")->click();
    EXPECT_FALSE(picker->isVisible());
    EXPECT_TRUE(picker->Canceled());
}

TEST_F(PickerTest, PanelFillsTheWindowAboveTheButtons)
{
    // The second size is wider and shorter, so the layout must follow a resize and not only the
    // first size.
    for (const QSize size : {QSize(640, 480), QSize(900, 300)}) {
        picker->resize(size);
        EXPECT_TRUE(QTest::qWaitFor([&] { return picker->browser()->width() == size.width(); }, 10000));
        const QRect ok = button("cmdOk")->geometry();
        const QRect cancel = button("cmdCancel")->geometry();
        // The worked layout has a 5 px margin everywhere. Cancel's bottom sits 5 px above the
        // window edge, and the browser ends 10 px above Cancel's height. For a window height H and
        // a button height h, that leaves a 5 px gap between the browser and the buttons.
        EXPECT_EQ(picker->browser()->geometry(), QRect(0, 0, size.width(), size.height() - cancel.height() - 10));
        // QRect::right() is left + width - 1, hence the -1: Cancel's last column lies 5 px inside
        // the right edge.
        EXPECT_EQ(cancel.right(), size.width() - 1 - 5);
        EXPECT_EQ(cancel.bottom(), size.height() - 1 - 5);
        EXPECT_EQ(ok.right() + 1 + 5, cancel.left());
        EXPECT_EQ(ok.top(), cancel.top());
    }
}

// This suite has no fixture, so it sets the variable itself. Given no folder, the picker opens at
// the home path with a slash appended.
TEST(PickerStartTest, StartsInTheHomeFolderWhenGivenNone)
{
    qputenv("DUOPANE_NO_WEB_ENGINE", "1");
    fSelect picker;
    EXPECT_EQ(picker.Folder(), QDir::homePath() + u'/');
    EXPECT_TRUE(picker.FileList().isEmpty());
    EXPECT_TRUE(picker.Canceled());
}

} // namespace
