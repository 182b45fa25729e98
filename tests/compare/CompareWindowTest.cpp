// The comparator window driven as a user drives it: buttons clicked, keys pressed, rows read from
// the lists and texts from the status line, questions answered from a script.
#include "app/compare/cCompareListModel.h"
#include "app/fCompDirs.h"
#include "platform/core/FileName.h"
#include "platform/prompt/SystemMessageBox.h"
#include "platform/shell/FileOpQuestions.h"
#include "tests/common/TestFiles.h"
#include "tests/compare/CompareTrees.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestEnvironment.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

using namespace duopane::test;
using platform::QuestionKind;

// In milliseconds, that is two minutes.
constexpr int Waiting = 120000;   // an upper bound only; every wait ends on a signal

// Each test builds trees under the left and right test folders, opens the comparator on them, then
// acts through its named controls. Questions the window asks are answered from the scripted prompt
// set up beforehand.
class CompareWindow : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The window is destroyed before the check, so everything it did, its closing included, is
        // covered by the check that every scripted answer was used.
        window.reset();
        EXPECT_TRUE(prompt().allAnswered());
    }

    // The window on the two folders, not shown yet.
    void create(const QString& leftFolder, const QString& rightFolder, bool recurse = false)
    {
        window = std::make_unique<fCompDirs>();
        window->resize(1000, 560);
        window->FirstDir(leftFolder);
        window->SecondDir(rightFolder);
        // Set before the window is shown, because the first showing starts a comparison with
        // whatever the box holds at that moment.
        control<QCheckBox>("chkSubDir")->setChecked(recurse);
    }
    // Its first showing compares the folders.
    void showAndWait()
    {
        // The spy is connected before show(), so the end of the comparison that the showing starts
        // cannot be missed.
        QSignalSpy ended(window.get(), &fCompDirs::ComparisonEnded);
        window->show();
        ASSERT_TRUE(ended.wait(Waiting));
    }
    void open(bool recurse = false)
    {
        create(left, right, recurse);
        showAndWait();
    }

    // Does what the user does and waits for the comparison it leads to.
    void andCompare(const std::function<void()>& act)
    {
        QSignalSpy ended(window.get(), &fCompDirs::ComparisonEnded);
        act();
        // count() > 0 covers an action whose comparison already ended before it returned;
        // otherwise the wait runs until the signal arrives.
        ASSERT_TRUE(ended.count() > 0 || ended.wait(Waiting));
    }

    template <class T>
    T* control(const QString& name) const
    {
        T* found = window->findChild<T*>(name);
        // A missing control is reported by its name, so a failure says which name was not found.
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Lists LVS_0 to LVS_5, as the tests below read them: 0 and 1 hold files present on one side
    // only (left-only, right-only), 2 and 3 hold files newer on the left or the right, and 4 and 5
    // hold identical files on the left and the right.
    QTreeView* list(int n) const { return control<QTreeView>(QStringLiteral("LVS_%1").arg(n)); }
    QPushButton* button(const char* name) const { return control<QPushButton>(QString::fromLatin1(name)); }
    QString status() const { return control<QStatusBar>("sBar1")->currentMessage(); }
    QTabWidget* tabs() const { return control<QTabWidget>("SSTab1"); }
    void click(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }

    // Each row as "folder/name", in the order shown.
    QStringList rows(int n) const
    {
        const QAbstractItemModel* model = list(n)->model();
        QStringList result;
        for (int row = 0; row < model->rowCount(); ++row)
            result.append(model->index(row, 1).data().toString() + model->index(row, 0).data().toString());
        return result;
    }
    QStringList sortedRows(int n) const
    {
        QStringList result = rows(n);
        result.sort();
        return result;
    }
    QString cell(int n, int row, int column) const { return list(n)->model()->index(row, column).data().toString(); }

    void clickRow(int n, int row, Qt::KeyboardModifiers modifiers = {})
    {
        QTreeView* view = list(n);
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        // An invalid rectangle means the row is not laid out in the view, so a click there would
        // hit nothing.
        ASSERT_TRUE(rect.isValid()) << "row " << row << " of list " << n << " is not shown";
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, rect.center());
    }
    void showTab(int tab) { tabs()->setCurrentIndex(tab); }

    // These folder texts end in "/": tests append names directly, and chopped(1) strips the slash
    // where a bare folder is wanted.
    QString left = testFolder("left");
    QString right = testFolder("right");
    std::unique_ptr<fCompDirs> window;
};

const qint64 T = T0;

TEST_F(CompareWindow, ControlsCarryTheirNamesAndCaptions)
{
    makeTree(left, {});
    makeTree(right, {});
    open();
    const struct {
        const char* name;
        const char* text;
        const char* toolTip;
    } controls[] = {
        {"cmdCompare", "&Compare", "Compare Files"},   {"cmdClose", "C&lose", ""},
        {"cmdAction_0", "Copy >>", "Copy missing files to right"},
        {"cmdAction_1", "<< Copy", "Copy missing files to left"},
    };
    for (const auto& c : controls) {
        EXPECT_EQ(button(c.name)->text(), c.text) << c.name;
        EXPECT_EQ(button(c.name)->toolTip(), c.toolTip) << c.name;
    }
    EXPECT_EQ(control<QToolButton>("cmdFolder_0")->toolTip(), "Select Left Folder");
    EXPECT_EQ(control<QToolButton>("cmdFolder_1")->toolTip(), "Select Right Folder");
    EXPECT_EQ(control<QLineEdit>("txtSpec")->text(), "*.*");
    EXPECT_EQ(control<QCheckBox>("chkSubDir")->text(), "&Recurse Subfolders");
    EXPECT_FALSE(control<QCheckBox>("chkSubDir")->isChecked());
    EXPECT_FALSE(control<QCheckBox>("chkTolerance")->isChecked());
    EXPECT_EQ(control<QLineEdit>("txtPath_0")->text(), left);
    EXPECT_EQ(control<QLineEdit>("txtPath_1")->text(), right);
    EXPECT_NE(window->findChild<QWidget*>("Picture1"), nullptr);
    // The fourth tab lists unreadable folders and is shown only when a comparison finds one.
    ASSERT_EQ(tabs()->count(), 4);
    EXPECT_EQ(tabs()->tabText(0), "Missing Files");
    EXPECT_EQ(tabs()->tabText(1), "Newer Files");
    EXPECT_EQ(tabs()->tabText(2), "Identical Files");
    EXPECT_FALSE(tabs()->isTabVisible(3));
    // All six lists share the same four columns and allow extended selection.
    for (int n = 0; n < 6; ++n) {
        const QAbstractItemModel* model = list(n)->model();
        ASSERT_EQ(model->columnCount(), 4);
        EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "File Name");
        EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Path");
        EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), "Size (Bytes)");
        EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), "Modified");
        EXPECT_EQ(list(n)->selectionMode(), QAbstractItemView::ExtendedSelection);
    }
}

TEST_F(CompareWindow, EachTabGivesTheActionButtonsItsCaptions)
{
    makeTree(left, {{"a.txt", T}});
    makeTree(right, {{"a.txt", T}});
    open();
    const struct {
        const char* captions[2];
        const char* toolTips[2];
    } tabActions[] = {
        {{"Copy >>", "<< Copy"}, {"Copy missing files to right", "Copy missing files to left"}},
        {{"Update >>", "<< Update"}, {"Copy newer files to right", "Copy newer files to left"}},
        {{"Delete Left", "Delete Right"}, {"Delete files in left", "Delete files in right"}},
    };
    // The tabs are visited out of order, so the captions must follow the tab being shown rather
    // than the order the tabs were created.
    for (int tab : {1, 0, 2}) {
        showTab(tab);
        for (int k = 0; k < 2; ++k) {
            const char* name = k == 0 ? "cmdAction_0" : "cmdAction_1";
            EXPECT_EQ(button(name)->text(), tabActions[tab].captions[k]) << tab;
            EXPECT_EQ(button(name)->toolTip(), tabActions[tab].toolTips[k]) << tab;
        }
    }
    // Only the identical tab has rows here; its left list's selection enables its left button.
    EXPECT_FALSE(button("cmdAction_0")->isEnabled());
    clickRow(4, 0);
    EXPECT_TRUE(button("cmdAction_0")->isEnabled());
    EXPECT_FALSE(button("cmdAction_1")->isEnabled());
    showTab(0);
    EXPECT_FALSE(button("cmdAction_0")->isEnabled());
    // The selection count is that of the tab now shown, which has nothing selected.
    EXPECT_EQ(status(), "0 FILES SELECTED.");
}

TEST_F(CompareWindow, MainWindowOpensItModalOverItselfWithBothFolders)
{
    QWidget mainWindow;
    mainWindow.resize(1000, 800);
    mainWindow.show();
    bool shown = false;
    // Showing the window modally is routed through the prompt as a question titled "Compare". The
    // handler inspects the window and closes it by answering.
    prompt().expect(QuestionKind::Modal, "Compare", [&](const platform::Question& question) {
        auto* compare = qobject_cast<fCompDirs*>(question.window);
        EXPECT_NE(compare, nullptr);
        if (!compare)
            return platform::Answer{};
        shown = true;
        EXPECT_EQ(compare->parentWidget(), &mainWindow);
        // 900×480 is the size the opener gives the window, not the 1000×560 that create() uses.
        EXPECT_EQ(compare->size(), QSize(900, 480));
        EXPECT_EQ(compare->findChild<QLineEdit*>("txtPath_0")->text(), left);
        EXPECT_EQ(compare->findChild<QLineEdit*>("txtPath_1")->text(), right);
        return platform::Answer{0, {}};
    });
    // The folders are passed without their trailing slash, and the path boxes checked above show
    // them with one.
    fCompDirs::Show(&mainWindow, left.chopped(1), right.chopped(1));
    EXPECT_TRUE(shown);
}

TEST_F(CompareWindow, TwoEmptyFoldersShowSixZeros)
{
    makeTree(left, {});
    makeTree(right, {});
    open();
    // Each pair of counts is left/right: files only on one side, then newer, then identical.
    EXPECT_EQ(status(), "MISSING FILES (0/0), NEWER FILES (0/0), IDENTICAL FILES (0/0)");
    EXPECT_EQ(window->windowTitle(), status());
    EXPECT_EQ(tabs()->currentIndex(), 0);
    EXPECT_FALSE(button("cmdAction_0")->isEnabled());
    EXPECT_FALSE(button("cmdAction_1")->isEnabled());
    EXPECT_EQ(button("cmdCompare")->text(), "&Compare");
}

TEST_F(CompareWindow, ListsShowMissingNewerAndIdenticalFiles)
{
    // same.txt differs in size and content but has the same time, and it is still listed as
    // identical. later.txt is an hour newer on the left.
    makeTree(left, {{"only-left.txt", T, QByteArray(12345, 'l')}, {"later.txt", T + 3600}, {"same.txt", T, "four"}});
    makeTree(right, {{"only-right.png", T}, {"later.txt", T}, {"same.txt", T, "1"}});
    open();
    EXPECT_EQ(status(), "MISSING FILES (1/1), NEWER FILES (1/0), IDENTICAL FILES (1/1)");
    EXPECT_EQ(window->windowTitle(), status());
    // The missing-files tab is shown because it has rows. When it has none, later tests find the
    // Newer tab or the Identical tab current instead.
    EXPECT_EQ(tabs()->currentIndex(), 0);
    EXPECT_EQ(rows(0), QStringList{"only-left.txt"});
    EXPECT_EQ(rows(1), QStringList{"only-right.png"});
    EXPECT_EQ(rows(2), QStringList{"later.txt"});
    EXPECT_TRUE(rows(3).isEmpty());
    EXPECT_EQ(rows(4), QStringList{"same.txt"});
    EXPECT_EQ(rows(5), QStringList{"same.txt"});

    // Name, folder, size with thousands separators, the short date and time in local time.
    EXPECT_EQ(cell(0, 0, 0), "only-left.txt");
    EXPECT_EQ(cell(0, 0, 1), "");
    EXPECT_EQ(cell(0, 0, 2), "12,345");
    const QDateTime local = QDateTime::fromSecsSinceEpoch(T);
    EXPECT_EQ(cell(0, 0, 3), QLocale::system().toString(local.date(), QLocale::ShortFormat) + " "
                                 + QLocale::system().toString(local.time(), QLocale::ShortFormat));
    // The size column is right-aligned, and the name cell carries an icon.
    EXPECT_EQ(list(0)->model()->index(0, 2).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight, Qt::AlignRight);
    EXPECT_FALSE(list(0)->model()->index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
}

TEST_F(CompareWindow, RecursionAndPatternComeFromTheWindow)
{
    // The expected lists below never include .hidden/e.txt or sub/.svn/f.txt, so those folders are
    // left out of the recursive comparison.
    makeTree(left, {{"a.txt", T}, {"b.doc", T}, {"sub/c.txt", T}, {"sub/deep/d.txt", T}, {".hidden/e.txt", T},
                    {"sub/.svn/f.txt", T}});
    makeTree(right, {{"a.txt", T}});
    open();
    // Without recursion only root files count, and a.txt is identical on both sides.
    EXPECT_EQ(sortedRows(0), QStringList{"b.doc"});

    andCompare([&] {
        QTest::mouseClick(control<QCheckBox>("chkSubDir"), Qt::LeftButton);
        click("cmdCompare");
    });
    EXPECT_EQ(sortedRows(0), (QStringList{"b.doc", "sub/c.txt", "sub/deep/d.txt"}));
    EXPECT_EQ(cell(0, rows(0).indexOf("sub/deep/d.txt"), 1), "sub/deep/");

    andCompare([&] {
        control<QLineEdit>("txtSpec")->clear();
        // "*.TXT" still matches the .txt names, so the pattern ignores case. b.doc falls out of
        // the list.
        QTest::keyClicks(control<QLineEdit>("txtSpec"), "*.TXT");
        click("cmdCompare");
    });
    EXPECT_EQ(sortedRows(0), (QStringList{"sub/c.txt", "sub/deep/d.txt"}));
    EXPECT_EQ(sortedRows(4), QStringList{"a.txt"});
}

TEST_F(CompareWindow, CopyMissingFileCreatesItsFolderPathOnTheOtherSide)
{
    makeTree(left, {{"sub/deep/new.txt", T, "fresh"}, {"root.txt", T}});
    makeTree(right, {{"theirs.txt", T + 7, "theirs"}});
    open();
    QTest::mouseClick(control<QCheckBox>("chkSubDir"), Qt::LeftButton);
    andCompare([&] { click("cmdCompare"); });
    // rows(0) order is not fixed, hence the sorted comparison here and indexOf to pick a row
    // below.
    ASSERT_EQ(sortedRows(0), (QStringList{"root.txt", "sub/deep/new.txt"}));

    clickRow(0, int(rows(0).indexOf("sub/deep/new.txt")));
    EXPECT_EQ(status(), "1 FILES SELECTED.");
    ASSERT_TRUE(button("cmdAction_0")->isEnabled());
    andCompare([&] { click("cmdAction_0"); });
    EXPECT_EQ(fileContent(right + "sub/deep/new.txt"), "fresh");
    // The copy keeps the source's modification time, which is why the file moves to the identical
    // lists once the comparison reruns.
    EXPECT_EQ(QFileInfo(right + "sub/deep/new.txt").lastModified().toSecsSinceEpoch(), T);
    EXPECT_EQ(sortedRows(0), QStringList{"root.txt"});
    EXPECT_EQ(sortedRows(4), QStringList{"sub/deep/new.txt"});

    // And the other way: the right side's own file into the left root.
    clickRow(1, 0);
    ASSERT_TRUE(button("cmdAction_1")->isEnabled());
    EXPECT_EQ(button("cmdAction_1")->text(), "<< Copy");
    andCompare([&] { click("cmdAction_1"); });
    EXPECT_EQ(fileContent(left + "theirs.txt"), "theirs");
    EXPECT_TRUE(rows(1).isEmpty());
    // root.txt is still left-only, and new.txt and theirs.txt are now identical on both sides.
    EXPECT_EQ(status(), "MISSING FILES (1/0), NEWER FILES (0/0), IDENTICAL FILES (2/2)");
}

TEST_F(CompareWindow, UpdateReplacesTheOlderCopyAfterTheShellAsks)
{
    makeTree(left, {{"report.txt", T + 100, "new words"}, {"keep.txt", T + 100, "left keep"}});
    makeTree(right, {{"report.txt", T, "old"}, {"keep.txt", T, "right keep"}});
    open();
    // No file is missing from either side, so the Newer tab is current.
    EXPECT_EQ(tabs()->currentIndex(), 1);
    clickRow(2, int(rows(2).indexOf("report.txt")));
    // Replacing the older copy raises a file-conflict question naming the file. Yes lets the copy
    // go ahead.
    prompt().expect(QuestionKind::FileConflict, "report.txt", platform::FileOpQuestions::Yes);
    andCompare([&] { click("cmdAction_0"); });
    EXPECT_EQ(fileContent(right + "report.txt"), "new words");
    EXPECT_EQ(fileContent(right + "keep.txt"), "right keep");
    // Only the selected row is updated; keep.txt stays newer on the left.
    EXPECT_EQ(sortedRows(2), QStringList{"keep.txt"});
    EXPECT_EQ(sortedRows(5), QStringList{"report.txt"});

    // Declining the replacement leaves the file as it was.
    showTab(1);
    clickRow(2, 0);
    // Answering No keeps the older copy, and the row stays in the newer list.
    prompt().expect(QuestionKind::FileConflict, "keep.txt", platform::FileOpQuestions::No);
    andCompare([&] { click("cmdAction_0"); });
    EXPECT_EQ(fileContent(right + "keep.txt"), "right keep");
    EXPECT_EQ(sortedRows(2), QStringList{"keep.txt"});
}

TEST_F(CompareWindow, DeleteSendsIdenticalFilesToTheTrashAfterAsking)
{
    makeTree(left, {{"one.txt", T}, {"two.txt", T}, {"other.txt", T}});
    makeTree(right, {{"one.txt", T}, {"two.txt", T}, {"other.txt", T}});
    open();
    ASSERT_EQ(tabs()->currentIndex(), 2);
    clickRow(4, int(rows(4).indexOf("one.txt")));
    // A Ctrl-click adds a row to the selection instead of replacing it.
    clickRow(4, int(rows(4).indexOf("two.txt")), Qt::ControlModifier);
    EXPECT_EQ(status(), "2 FILES SELECTED.");

    // IDNO declines the trash, and all three rows stay in place.
    prompt().expect(QuestionKind::SystemMessageBox, "send these 2 items to the Trash", platform::IDNO);
    andCompare([&] { click("cmdAction_0"); });
    EXPECT_TRUE(QFile::exists(left + "one.txt"));
    EXPECT_EQ(sortedRows(4).size(), 3);

    list(4)->setFocus();
    QTest::keyClick(list(4), Qt::Key_A, Qt::ControlModifier);
    // After Ctrl+A selects all three rows, Ctrl-clicking other.txt takes it out again, leaving
    // two.
    clickRow(4, int(rows(4).indexOf("other.txt")), Qt::ControlModifier);
    EXPECT_EQ(status(), "2 FILES SELECTED.");
    prompt().expect(QuestionKind::SystemMessageBox, "send these 2 items to the Trash", platform::IDYES);
    andCompare([&] { click("cmdAction_0"); });
    EXPECT_FALSE(QFile::exists(left + "one.txt"));
    EXPECT_FALSE(QFile::exists(left + "two.txt"));
    EXPECT_TRUE(QFile::exists(left + "other.txt"));
    // The per-user trash folder under the freedesktop layout, where trashed files keep their
    // names.
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files/";
    EXPECT_TRUE(QFile::exists(trash + "one.txt"));
    // The trashed files now exist only on the right, and the missing tab with those rows becomes
    // current.
    EXPECT_EQ(sortedRows(1), (QStringList{"one.txt", "two.txt"}));
    EXPECT_EQ(tabs()->currentIndex(), 0);
}

TEST_F(CompareWindow, SelectionKeysAndButtons)
{
    makeTree(left, {{"a.txt", T}, {"b.txt", T}, {"c.txt", T}});
    makeTree(right, {});
    open();
    list(0)->setFocus();
    QTest::keyClick(list(0), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(status(), "3 FILES SELECTED.");
    EXPECT_TRUE(button("cmdAction_0")->isEnabled());
    EXPECT_FALSE(button("cmdAction_1")->isEnabled());
    QTest::keyClick(list(0), Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(status(), "0 FILES SELECTED.");
    EXPECT_FALSE(button("cmdAction_0")->isEnabled());
    clickRow(0, 1);
    QTest::keyClick(list(0), Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(status(), "2 FILES SELECTED.");
    QStringList selected;
    for (const QModelIndex& index : list(0)->selectionModel()->selectedRows())
        selected.append(index.data().toString());
    selected.sort();
    // With one row selected, inverting leaves the other two. Their column-0 names equal rows(0)
    // here because root files have an empty path.
    EXPECT_EQ(selected, (QStringList{rows(0)[0], rows(0)[2]}));
    // Esc with nothing running neither stops anything nor closes the window.
    QTest::keyClick(list(0), Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(CompareWindow, ColumnClickSortsByValueAndTurnsTheOrderOnTheSecondClick)
{
    // Sizes 30, 2000 and 100000 put A, b, c in ascending order. As text, "100,000" < "2,000" <
    // "30" would reverse that, so the expected order shows sorting by value. The times put c (T),
    // b (T+60) and A (T+120) in ascending order.
    makeTree(left, {{"b.txt", T + 60, QByteArray(2000, 'x')}, {"A.txt", T + 120, QByteArray(30, 'x')},
                    {"c.txt", T, QByteArray(100000, 'x')}});
    makeTree(right, {});
    open();
    QHeaderView* header = list(0)->header();
    const auto clickColumn = [&](int column) {
        // The click lands 4 pixels into the section at mid-height, which hits the header section
        // rather than its edge.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(column) + 4, header->height() / 2));
    };
    clickRow(0, int(rows(0).indexOf("c.txt")));
    clickColumn(2);
    EXPECT_EQ(rows(0), (QStringList{"A.txt", "b.txt", "c.txt"}));
    // The column is counted from 1 in the status text.
    EXPECT_EQ(status(), "SORTED BY COLUMN 3");
    clickColumn(2);
    EXPECT_EQ(rows(0), (QStringList{"c.txt", "b.txt", "A.txt"}));
    // A new column starts ascending, so the modified column first gives oldest first: c, b, A.
    clickColumn(3);
    EXPECT_EQ(rows(0), (QStringList{"c.txt", "b.txt", "A.txt"}));
    clickColumn(3);
    EXPECT_EQ(rows(0), (QStringList{"A.txt", "b.txt", "c.txt"}));
    clickColumn(0);
    EXPECT_EQ(rows(0), (QStringList{"A.txt", "b.txt", "c.txt"}));
    clickColumn(0);
    EXPECT_EQ(rows(0), (QStringList{"c.txt", "b.txt", "A.txt"}));
    EXPECT_EQ(header->sortIndicatorSection(), 0);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // The selection followed its row through every sort.
    const QModelIndexList selected = list(0)->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().data().toString(), "c.txt");
}

// Right copies are 2 and 3 seconds later. With the tolerance off both are newer on the right; with
// it on, 2 seconds counts as the same time and 3 does not.
TEST_F(CompareWindow, ToleranceCheckBoxTakesTwoSecondsAsTheSameTime)
{
    makeTree(left, {{"fat.txt", T}, {"far.txt", T}});
    makeTree(right, {{"fat.txt", T + 2}, {"far.txt", T + 3}});
    open();
    EXPECT_EQ(sortedRows(3), (QStringList{"far.txt", "fat.txt"}));
    andCompare([&] {
        QTest::mouseClick(control<QCheckBox>("chkTolerance"), Qt::LeftButton);
        click("cmdCompare");
    });
    EXPECT_EQ(sortedRows(3), QStringList{"far.txt"});
    EXPECT_EQ(sortedRows(4), QStringList{"fat.txt"});
}

TEST_F(CompareWindow, NamesThatDifferOnlyInCase)
{
    // A.TXT pairs with a.txt despite case. Of Notes.txt and notes.txt, the exact-case name pairs,
    // and the other is left as missing on the right.
    makeTree(left, {{"A.TXT", T}, {"Notes.txt", T}, {"notes.txt", T}});
    makeTree(right, {{"a.txt", T}, {"notes.txt", T}});
    open();
    EXPECT_EQ(sortedRows(4), (QStringList{"A.TXT", "notes.txt"}));
    EXPECT_EQ(sortedRows(5), (QStringList{"a.txt", "notes.txt"}));
    EXPECT_EQ(sortedRows(0), QStringList{"Notes.txt"});
    EXPECT_TRUE(rows(1).isEmpty());
}

TEST_F(CompareWindow, RowsThatNoLongerHoldAreLeftAlone)
{
    const QList<TreeFile> same{{"became-folder.txt", T}, {"rewritten.txt", T}, {"orphan.txt", T}, {"a?.txt", T},
                               {"ab.txt", T}, {"kept.txt", T}};
    makeTree(left, same);
    makeTree(right, same);
    open();
    ASSERT_EQ(sortedRows(4).size(), 6);
    // After the comparison, other programs change both trees.
    QFile::remove(left + "became-folder.txt");
    writeBytes(left + "became-folder.txt/inside", "inside");
    writeBytes(left + "rewritten.txt", "new words");
    setModified(left + "rewritten.txt", T + 60);
    QFile::remove(right + "orphan.txt");
    // a?.txt is gone, so its row must not act on ab.txt even though that name fits a?.txt as a
    // pattern.
    QFile::remove(left + "a?.txt");

    list(4)->setFocus();
    QTest::keyClick(list(4), Qt::Key_A, Qt::ControlModifier);
    // Four rows no longer hold and are reported before the trash question: a folder now,
    // rewritten, orphaned on the right, and vanished. Only ab.txt and kept.txt are trashed.
    prompt().expect(QuestionKind::SystemMessageBox, "4 of the selected files are left alone", platform::IDOK);
    prompt().expect(QuestionKind::SystemMessageBox, "send these 2 items to the Trash", platform::IDYES);
    andCompare([&] { click("cmdAction_0"); });
    EXPECT_EQ(fileContent(left + "became-folder.txt/inside"), "inside");
    EXPECT_EQ(fileContent(left + "rewritten.txt"), "new words");
    // orphan.txt is kept because its right copy was removed, so deleting it would leave no copy.
    EXPECT_EQ(fileContent(left + "orphan.txt"), "x");
    EXPECT_FALSE(QFile::exists(left + "ab.txt"));
    EXPECT_FALSE(QFile::exists(left + "kept.txt"));
    // Deleting from the left leaves the right copies alone.
    EXPECT_EQ(fileContent(right + "ab.txt"), "x");

    // Update never replaces a copy that has become the later one.
    makeTree(left, {{"report.txt", T + 100, "left"}, {"notes.txt", T + 100, "left notes"}});
    makeTree(right, {{"report.txt", T, "right"}, {"notes.txt", T, "right notes"}});
    andCompare([&] { click("cmdCompare"); });
    ASSERT_EQ(sortedRows(2), (QStringList{"notes.txt", "report.txt"}));
    // The right copy becomes the later one after the comparison, so its row is left alone and only
    // notes.txt reaches the replace question.
    writeBytes(right + "report.txt", "right, later");
    setModified(right + "report.txt", T + 200);
    list(2)->setFocus();
    QTest::keyClick(list(2), Qt::Key_A, Qt::ControlModifier);
    prompt().expect(QuestionKind::SystemMessageBox, "1 of the selected files are left alone", platform::IDOK);
    prompt().expect(QuestionKind::FileConflict, "notes.txt", platform::FileOpQuestions::Yes);
    andCompare([&] { click("cmdAction_0"); });
    EXPECT_EQ(fileContent(right + "report.txt"), "right, later");
    EXPECT_EQ(fileContent(right + "notes.txt"), "left notes");
}

TEST_F(CompareWindow, AFileIsNotDeletedWhereTheOtherSideOnlyLinksToIt)
{
    // The right "copy" is a link to the left file itself: deleting the left file would take the
    // right one's data with it. A link on the side deleted from is only a link, and goes.
    makeTree(left, {{"linked.txt", T, "only data"}, {"plain.txt", T}, {"hard.txt", T, "two names"}});
    makeTree(right, {{"plain.txt", T}, {"target.txt", T, "kept"}});
    ASSERT_TRUE(QFile::link(left + "linked.txt", right + "linked.txt"));
    // hard.txt gets a second name on the right that shares its data. Deleting the left name leaves
    // the right one readable, so it is trashed.
    ASSERT_EQ(::link(platform::EncodeFileName(left + "hard.txt").constData(), platform::EncodeFileName(right + "hard.txt").constData()), 0);
    // The left target.txt is a link to the right file. The link goes, and the right file's text
    // stays.
    ASSERT_TRUE(QFile::link(right + "target.txt", left + "target.txt"));
    open();
    ASSERT_EQ(sortedRows(4), (QStringList{"hard.txt", "linked.txt", "plain.txt", "target.txt"}));
    list(4)->setFocus();
    QTest::keyClick(list(4), Qt::Key_A, Qt::ControlModifier);
    // The only row left alone is linked.txt, whose right side is a link to this very file; plain,
    // hard and target make the three trashed.
    prompt().expect(QuestionKind::SystemMessageBox, "1 of the selected files are left alone", platform::IDOK);
    prompt().expect(QuestionKind::SystemMessageBox, "send these 3 items to the Trash", platform::IDYES);
    andCompare([&] { click("cmdAction_0"); });
    EXPECT_EQ(fileContent(left + "linked.txt"), "only data");
    EXPECT_EQ(fileContent(right + "linked.txt"), "only data");
    EXPECT_EQ(fileContent(left + "plain.txt"), "<missing>");
    EXPECT_EQ(fileContent(left + "hard.txt"), "<missing>");
    EXPECT_EQ(fileContent(right + "hard.txt"), "two names");
    EXPECT_FALSE(QFileInfo(left + "target.txt").isSymLink());
    EXPECT_EQ(fileContent(right + "target.txt"), "kept");
}

TEST_F(CompareWindow, ActionsTakeTheFoldersTheListsCameFrom)
{
    // A folder text edited after the comparison does not redirect the listed rows to another
    // folder that happens to hold files of the same names and times.
    const QString other = freshFolder("other");
    makeTree(left, {{"same.txt", T}, {"new.txt", T, "new"}});
    makeTree(right, {{"same.txt", T}});
    makeTree(other, {{"same.txt", T}});
    open();
    // The path text is changed without comparing again, so the lists still come from the original
    // right folder.
    control<QLineEdit>("txtPath_1")->setText(other);
    showTab(2);
    clickRow(5, 0);
    prompt().expect(QuestionKind::SystemMessageBox, "send 'same.txt' to the Trash", platform::IDYES);
    andCompare([&] { click("cmdAction_1"); });
    EXPECT_EQ(fileContent(other + "same.txt"), "x");
    EXPECT_EQ(fileContent(right + "same.txt"), "<missing>");

    // The new comparison is of the folders the texts now name.
    ASSERT_EQ(sortedRows(0), QStringList{"new.txt"});
    // The text is changed back to right, but the rows now listed came from the comparison against
    // other, so the copy lands there.
    control<QLineEdit>("txtPath_1")->setText(right);
    clickRow(0, 0);
    andCompare([&] { click("cmdAction_0"); });
    EXPECT_EQ(fileContent(other + "new.txt"), "new");
    EXPECT_EQ(fileContent(right + "new.txt"), "<missing>");
}

TEST_F(CompareWindow, OddNamesAreCopiedAndDeletedAsThemselves)
{
    // Backslashes, line breaks, wildcard characters and bytes that are not UTF-8 are ordinary in
    // names here: each row acts on its own file and on no other.
    const QString foreign = platform::DecodeFileName(QByteArray("caf\xe9.txt"));
    // "back\\slash/x\\y.txt" is the file x\y.txt in a folder named back\slash. Its bystander is
    // the path a reading of backslashes as separators would give. st*r and q? sit beside names
    // their wildcards would match.
    const QStringList odd{"back\\slash/x\\y.txt", "line\nbreak.txt", "sub/st*r.txt", "sub/" + foreign, "q?.txt"};
    const QStringList bystanders{"back/slash/x/y.txt", "qq.txt", "sub/star.txt", "sub/stXr.txt"};
    QList<TreeFile> files;
    for (const QString& path : odd + bystanders)
        files.append({path, T, platform::EncodeFileName(path)});
    makeTree(left, files);
    makeTree(right, {});
    for (const QString& path : bystanders)
        writeBytes(right + path, "theirs");
    open(true);
    QStringList missing = odd;
    missing.sort();
    ASSERT_EQ(sortedRows(0), missing);

    list(0)->setFocus();
    QTest::keyClick(list(0), Qt::Key_A, Qt::ControlModifier);
    andCompare([&] { click("cmdAction_0"); });
    for (const QString& path : odd)
        EXPECT_EQ(fileContent(right + path), platform::EncodeFileName(path)) << path.toStdString();
    for (const QString& path : bystanders)
        EXPECT_EQ(fileContent(right + path), "theirs") << path.toStdString();

    showTab(2);
    ASSERT_EQ(sortedRows(5), missing);
    list(5)->setFocus();
    QTest::keyClick(list(5), Qt::Key_A, Qt::ControlModifier);
    // The five odd names are the only identical rows on the right.
    prompt().expect(QuestionKind::SystemMessageBox, "send these 5 items to the Trash", platform::IDYES);
    andCompare([&] { click("cmdAction_1"); });
    for (const QString& path : odd) {
        EXPECT_EQ(fileContent(right + path), "<missing>") << path.toStdString();
        EXPECT_EQ(fileContent(left + path), platform::EncodeFileName(path)) << path.toStdString();
    }
    for (const QString& path : bystanders)
        EXPECT_EQ(fileContent(right + path), "theirs") << path.toStdString();
}

class StopComparison : public CompareWindow, public ::testing::WithParamInterface<bool> {};

TEST_P(StopComparison, KeepsTheListsSoFar)
{
    const bool byKey = GetParam();
    QList<TreeFile> files;
    for (int n = 0; n < 10000; ++n)
        files.append({QStringLiteral("file%1.dat").arg(n, 5, 10, QLatin1Char('0')), T, {}});
    makeTree(left, files);
    makeTree(right, files);
    create(left, right);
    // The user stops as soon as the first rows show.
    bool pressed = false;
    // Watches the identical-left model. std::exchange lets only the first insertion press the
    // stop.
    QObject::connect(list(4)->model(), &QAbstractItemModel::rowsInserted, [&] {
        if (std::exchange(pressed, true))
            return;
        // While a comparison runs, the Compare button is captioned &Stop.
        EXPECT_EQ(button("cmdCompare")->text(), "&Stop");
        if (byKey)
            QTest::keyClick(list(4), Qt::Key_Escape);
        else
            click("cmdCompare");
    });
    showAndWait();
    ASSERT_TRUE(pressed);
    EXPECT_EQ(status(), "USER STOPPED COMPARISON.");
    EXPECT_EQ(button("cmdCompare")->text(), "&Compare");
    const qsizetype kept = rows(4).size();
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 10000);
    // Both identical lists stop at the same count.
    EXPECT_EQ(rows(5).size(), kept);
    // Handles pending events; an unchanged count shows that no rows arrive after the stop.
    QTest::qWait(0);
    EXPECT_EQ(rows(4).size(), kept);

    // A new comparison runs to the end.
    andCompare([&] { click("cmdCompare"); });
    EXPECT_EQ(rows(4).size(), 10000);
    EXPECT_EQ(status(), "MISSING FILES (0/0), NEWER FILES (0/0), IDENTICAL FILES (10000/10000)");
}

INSTANTIATE_TEST_SUITE_P(EscOrStopButton, StopComparison, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Esc" : "StopButton"; });

TEST_F(CompareWindow, SecondPressStopsTheFirstAndStartsNothing)
{
    makeTree(left, {{"a.txt", T}});
    makeTree(right, {{"a.txt", T}});
    open();
    QSignalSpy ended(window.get(), &fCompDirs::ComparisonEnded);
    // The first click starts a comparison and the second stops it. Exactly one end signal follows,
    // and no new comparison starts.
    click("cmdCompare");
    click("cmdCompare");
    ASSERT_TRUE(ended.wait(Waiting));
    EXPECT_EQ(status(), "USER STOPPED COMPARISON.");
    // The lists from the opening comparison were emptied when the stopped one began.
    EXPECT_TRUE(rows(4).isEmpty());
    QTest::qWait(0);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(button("cmdCompare")->text(), "&Compare");
}

TEST_F(CompareWindow, AFolderComparedWithItselfOrItsSubfolderGetsAClearAnswer)
{
    makeTree(left, {{"a.txt", T}, {"inner/b.txt", T}});
    // The alias is a link to the left folder, so it names the same folder under another path.
    const QString alias = testRoot() + "/alias/";
    ASSERT_TRUE(QFile::link(left.chopped(1), testRoot() + "/alias"));
    open();

    // The very same text: nothing to compare.
    control<QLineEdit>("txtPath_1")->setText(left);
    // Identical texts are caught at once by disabling Compare.
    EXPECT_FALSE(button("cmdCompare")->isEnabled());

    // The alias, a path through inner/.. and a subfolder with recursion are all refused with a
    // status text. No comparison starts, so no end signal follows.
    const struct {
        QString rightFolder;
        bool recurse;
        const char* status;
    } rows_[] = {
        {alias, false, "BOTH PATHS NAME THE SAME FOLDER."},
        {left + "inner/../", false, "BOTH PATHS NAME THE SAME FOLDER."},
        {left + "inner/", true, "ONE FOLDER LIES INSIDE THE OTHER: COMPARE THEM WITHOUT SUBFOLDERS."},
    };
    for (const auto& row : rows_) {
        control<QLineEdit>("txtPath_1")->setText(row.rightFolder);
        control<QCheckBox>("chkSubDir")->setChecked(row.recurse);
        QSignalSpy ended(window.get(), &fCompDirs::ComparisonEnded);
        ASSERT_TRUE(button("cmdCompare")->isEnabled()) << row.status;
        click("cmdCompare");
        EXPECT_EQ(status(), row.status);
        for (int n = 0; n < 6; ++n)
            EXPECT_TRUE(rows(n).isEmpty());
        EXPECT_EQ(button("cmdCompare")->text(), "&Compare");
        QTest::qWait(0);
        EXPECT_EQ(ended.count(), 0);
    }
}

TEST_F(CompareWindow, UnreadableSubfolderIsListedAndTheRestCompared)
{
    makeTree(left, {{"ok.txt", T}, {"locked/secret.txt", T}, {"open/a.txt", T}});
    makeTree(right, {{"ok.txt", T}, {"open/a.txt", T}});
    // Locked before the window opens its comparison, and unlocked right after so the folder can be
    // cleaned up.
    denyReading(left + "locked");
    open(true);
    allowReading(left + "locked");
    EXPECT_EQ(status(), "MISSING FILES (0/0), NEWER FILES (0/0), IDENTICAL FILES (2/2), UNREADABLE FOLDERS (1)");
    EXPECT_EQ(sortedRows(4), (QStringList{"ok.txt", "open/a.txt"}));
    EXPECT_TRUE(tabs()->isTabVisible(3));
    // Nothing is missing or newer here, so the identical tab is current even though the errors tab
    // has appeared.
    EXPECT_EQ(tabs()->currentIndex(), 2);
    auto* errors = control<QTreeWidget>("LVErrors");
    ASSERT_EQ(errors->topLevelItemCount(), 1);
    EXPECT_EQ(errors->topLevelItem(0)->text(0), left + "locked/");
    // Each error row gives the folder with its trailing slash, the side it was on, and a non-empty
    // reason.
    EXPECT_EQ(errors->topLevelItem(0)->text(1), "Left");
    EXPECT_FALSE(errors->topLevelItem(0)->text(2).isEmpty());
    showTab(3);
    // The errors tab has no action, so both buttons stay disabled there.
    EXPECT_FALSE(button("cmdAction_0")->isEnabled());
    EXPECT_FALSE(button("cmdAction_1")->isEnabled());
}

TEST_F(CompareWindow, FolderButtonTakesThePickedFolderAndEmptiesTheLists)
{
    makeTree(left, {{"a.txt", T}});
    makeTree(right, {});
    const QString other = freshFolder("other");
    open();
    ASSERT_EQ(rows(0).size(), 1);
    // An answer of 1 with a folder accepts it. The folder is given without its trailing slash, and
    // the text box shows it with one.
    prompt().expect(QuestionKind::PickFolder, "Select Folder", 1, other.chopped(1));
    QTest::mouseClick(control<QToolButton>("cmdFolder_1"), Qt::LeftButton);
    EXPECT_EQ(control<QLineEdit>("txtPath_1")->text(), other);
    EXPECT_TRUE(rows(0).isEmpty());
    // A new folder empties the lists and resets the title, which the comparison had set to its
    // counts.
    EXPECT_EQ(window->windowTitle(), "Compare Directories");
    EXPECT_FALSE(button("cmdAction_0")->isEnabled());
    // An answer of 2 with no folder leaves the left text as it was.
    prompt().expect(QuestionKind::PickFolder, "Select Folder", 2);
    QTest::mouseClick(control<QToolButton>("cmdFolder_0"), Qt::LeftButton);
    EXPECT_EQ(control<QLineEdit>("txtPath_0")->text(), left);
}

TEST_F(CompareWindow, Screenshot)
{
    QList<TreeFile> leftFiles{{"Budget 2024.ods", T + 86400, QByteArray(48213, 'b')}, {"notes.txt", T, QByteArray(1532, 'n')},
                              {"photos/beach.jpg", T, QByteArray(2340117, 'p')}, {"photos/city.png", T, QByteArray(804311, 'p')},
                              {"src/main.cpp", T + 7200, QByteArray(9321, 'c')}, {"src/README.md", T, QByteArray(2210, 'r')},
                              {"music/track01.mp3", T, QByteArray(51234, 'm')}, {"report.pdf", T, QByteArray(311442, 'r')},
                              {"todo.txt", T, QByteArray(845, 't')}};
    QList<TreeFile> rightFiles{{"Budget 2024.ods", T, QByteArray(47002, 'b')}, {"notes.txt", T, QByteArray(1532, 'n')},
                               {"photos/beach.jpg", T, QByteArray(2340117, 'p')}, {"src/main.cpp", T, QByteArray(9001, 'c')},
                               {"src/README.md", T, QByteArray(2210, 'r')}, {"archive.zip", T, QByteArray(120443, 'z')},
                               {"docs/manual.html", T, QByteArray(44120, 'h')}, {"report.pdf", T + 60, QByteArray(311442, 'r')}};
    makeTree(left, leftFiles);
    makeTree(right, rightFiles);
    create(left, right, true);
    window->resize(1000, 420);
    showAndWait();
    ASSERT_EQ(rows(0).size(), 3);
    QDir().mkpath(buildDir() + "/screenshots");
    EXPECT_TRUE(window->grab().save(buildDir() + "/screenshots/compare.png"));
}

} // namespace
