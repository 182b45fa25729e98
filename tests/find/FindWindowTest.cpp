// The find window driven like a user: Ctrl+F in the main window, typing criteria, the results it
// lists, Enter on a result, and the results fed to a panel and copied with F6 to the other one.
#include "app/AppSettings.h"
#include "app/fMain.h"
#include "app/find/cFindHistory.h"
#include "app/find/fFind.h"
#include "archiver/engine/cArchiveSession.h"
#include "archiver/fArcPack.h"
#include "folderbrowser/BrivoFolderBrowser.h"
#include "platform/browser/ShellFolderView.h"
#include "platform/shell/SearchResultFolders.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitUntil.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QSpinBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using duopane::test::prompt;
using duopane::test::waitUntil;
using duopane::test::writeFile;
using platform::QuestionKind;

namespace {

// Each test gets a temporary tree: left holds a.txt and b.txt, with c.txt and d.log in sub, and
// right is empty. Settings are reset with the panels on those folders, and a fresh fMain is shown.
// SetUp waits until both panels have loaded, and TearDown fails the test if any scripted prompt
// went unanswered.
class FindWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("DUOPANE_NO_WEB_ENGINE", "1");
        left = dir.path() + "/left/";
        right = dir.path() + "/right/";
        QDir().mkpath(left + "sub");
        QDir().mkpath(right);
        ASSERT_TRUE(writeFile(left + "a.txt", "alpha\nthe needle is here\n"));
        ASSERT_TRUE(writeFile(left + "b.txt", "beta\n"));
        ASSERT_TRUE(writeFile(left + "sub/c.txt", "gamma with a needle\n"));
        ASSERT_TRUE(writeFile(left + "sub/d.log", "delta\n"));
        // Settings go back to their defaults before the folders are set, and fMain is built only
        // afterwards, so its panels open on left and right.
        AppSettings() = {};
        AppSettings().Folder[0] = left;
        AppSettings().Folder[1] = right;
        AppSettings().Style[0] = 1;
        AppSettings().Style[1] = 1;
        main = std::make_unique<fMain>();
        main->resize(1000, 600);
        main->show();
        // An ASSERT failing in SetUp keeps the test body from running.
        ASSERT_TRUE(shows(0, left));
        ASSERT_TRUE(shows(1, right));
    }
    void TearDown() override { EXPECT_TRUE(prompt().allAnswered()); }

    BrivoFolderBrowser& panel(int i) { return *main->GetBrivoBR(i); }
    // True once panel i names folder and its model has stopped loading, polled for up to 10 s.
    bool shows(int i, const QString& folder)
    {
        return waitUntil([&] {
            return panel(i).SelFolder_URL() == folder && !panel(i).folderView()->model().isLoading();
        }, 10000);
    }
    // Ctrl+F typed where the user's keyboard is: the active panel's folder view.
    fFind* pressCtrlF()
    {
        // The key goes to the view of whichever panel is active. The window is then looked up
        // among fMain's children, so the same fFind is found each time.
        QTest::keyClick(panel(main->ActivePanel()).folderView()->itemView(), Qt::Key_F, Qt::ControlModifier);
        fFind* find = main->findChild<fFind*>();
        EXPECT_NE(find, nullptr);
        if (find) {
            // The window must also be visible, since it may exist before it is shown.
            EXPECT_TRUE(waitUntil([&] { return find->isVisible(); }, 10000));
        }
        return find;
    }
    // Finds a widget of the find window by object name; a missing one fails the test with its name
    // and gives null.
    template <class T>
    T* control(fFind* find, const char* name)
    {
        T* widget = find->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void search(fFind* find, const QString& names, const QString& text = {})
    {
        QComboBox* box = control<QComboBox>(find, "cmbNames");
        // The names are typed over the selected text, key by key as a user would; the text field
        // is set directly.
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), names);
        control<QComboBox>(find, "cmbText")->setEditText(text);
        QTest::mouseClick(control<QPushButton>(find, "cmdFind"), Qt::LeftButton);
        // Returns only once the search has ended.
        ASSERT_TRUE(waitUntil([&] { return !find->Searching(); }));
    }
    // Searches for names and puts the focus on the list with its first result chosen.
    QTreeView* chooseFirstResult(fFind* find, const QString& names)
    {
        search(find, names);
        QTreeView* list = control<QTreeView>(find, "LVResults");
        list->setFocus();
        // Chooses row 0 of the results model.
        list->setCurrentIndex(find->Results().index(0, 0));
        return list;
    }
    QStringList resultPaths(fFind* find)
    {
        QStringList paths;
        for (int row = 0; row < find->Results().rowCount(); ++row)
            paths << find->Results().Result(row).Path().mid(left.size());
        paths.sort();
        return paths;
    }
    QStringList panelNames(int i)
    {
        const platform::ShellFolderModel& model = panel(i).folderView()->model();
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row)
            names << model.name(row);
        names.sort();
        return names;
    }

    // The folder and everything in it are removed when the fixture is destroyed; XXXXXX is
    // replaced by a unique part.
    QTemporaryDir dir{QStringLiteral("/var/tmp/duopane-find-XXXXXX")};
    QString left, right;
    // Owned here, so each test gets a new main window and the old one goes with the fixture.
    std::unique_ptr<fMain> main;
};

TEST_F(FindWindowTest, CtrlFOpensItOnTheActivePanelsFolder)
{
    fFind* find = pressCtrlF();
    ASSERT_NE(find, nullptr);
    EXPECT_EQ(find->windowTitle(), QStringLiteral("Find Files/Folders/Text"));
    // The search folder is the active panel's folder, left, with its trailing slash.
    EXPECT_EQ(control<QLineEdit>(find, "txtSearchIn")->text(), left);
    // Every control the window names is there.
    const char* const names[] = {"txtSearchIn", "cmdBrowse", "cmbNames", "chkNamesRegex", "cmbText", "chkTextRegex",
                                 "chkCase", "chkWholeWords", "cmbEncoding", "chkBinary", "chkMinSize", "txtMinSize",
                                 "cmbMinUnit", "chkMaxSize", "txtMaxSize", "cmbMaxUnit", "chkAfter", "dtpAfter",
                                 "chkBefore", "dtpBefore", "optFiles", "optFolders", "optBoth", "chkFollowLinks",
                                 "chkArchives", "chkOneFileSystem", "chkSkipHidden", "chkDepth", "spnDepth", "cmdFind",
                                 "cmdStop", "cmdFeed", "cmdClose", "cmbHistory", "LVResults", "lblStatus",
                                 "cmdProblems", "txtProblems", "lblNamesError", "lblTextError"};
    for (const char* name : names)
        EXPECT_NE(find->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    // The defaults: hidden folders skipped, one file system, links not followed, encodings detected.
    EXPECT_EQ(control<QCheckBox>(find, "chkSkipHidden")->isChecked(), true);
    EXPECT_EQ(control<QCheckBox>(find, "chkOneFileSystem")->isChecked(), true);
    EXPECT_EQ(control<QCheckBox>(find, "chkFollowLinks")->isChecked(), false);
    EXPECT_EQ(control<QComboBox>(find, "cmbEncoding")->currentText(), QStringLiteral("Detect"));
    EXPECT_EQ(control<QPushButton>(find, "cmdFeed")->text(), QStringLiteral("Feed to &panel"));
    // The same window again, now on the other panel's folder.
    QTest::keyClick(panel(0).folderView()->itemView(), Qt::Key_F12);
    // F12 made the other panel active, which is checked before Ctrl+F.
    ASSERT_EQ(main->ActivePanel(), 1);
    // Ctrl+F again brings up the same window rather than a second one.
    EXPECT_EQ(pressCtrlF(), find);
    EXPECT_EQ(control<QLineEdit>(find, "txtSearchIn")->text(), right);
}

TEST_F(FindWindowTest, ListsTheFirstMatchingLineAndSaysWhyAPatternIsWrong)
{
    fFind* find = pressCtrlF();
    ASSERT_NE(find, nullptr);
    search(find, "*.txt", "needle");
    EXPECT_EQ(resultPaths(find), QStringList({"a.txt", "sub/c.txt"}));
    for (int row = 0; row < 2; ++row) {
        const FindResult& result = find->Results().Result(row);
        EXPECT_EQ(result.Line.mid(result.MatchStart, result.MatchLength), QStringLiteral("needle"));
    }
    // The status text begins with the count found.
    EXPECT_TRUE(control<QLabel>(find, "lblStatus")->text().startsWith(u"2 found")) << control<QLabel>(find, "lblStatus")->text().toStdString();

    QComboBox* names = control<QComboBox>(find, "cmbNames");
    names->lineEdit()->selectAll();
    // Typed over the names, the unclosed class shows its error at once, before any search.
    QTest::keyClicks(names->lineEdit(), "*.txt;[abc");
    QLabel* error = control<QLabel>(find, "lblNamesError");
    EXPECT_TRUE(error->isVisible());
    EXPECT_TRUE(error->text().contains(u"[abc")) << error->text().toStdString();
    // A click on Find with a faulty pattern starts nothing.
    QTest::mouseClick(control<QPushButton>(find, "cmdFind"), Qt::LeftButton);
    EXPECT_FALSE(find->Searching());
    EXPECT_EQ(find->Results().rowCount(), 2);   // what was found stays until a search starts
}

TEST_F(FindWindowTest, EnterOnAResultSelectsItInItsFolder)
{
    fFind* find = pressCtrlF();
    ASSERT_NE(find, nullptr);
    QTreeView* list = chooseFirstResult(find, "c.txt");
    ASSERT_EQ(resultPaths(find), QStringList{"sub/c.txt"});
    QTest::keyClick(list, Qt::Key_Return);
    // Enter turns panel 0 to the result's folder, sub/, and selects c.txt there.
    ASSERT_TRUE(shows(0, left + "sub/"));
    platform::ShellFolderView& view = *panel(0).folderView();
    ASSERT_TRUE(waitUntil([&] { return view.selectedRows().size() == 1; }, 10000));
    EXPECT_EQ(view.model().name(view.selectedRows().first()), QStringLiteral("c.txt"));
}

TEST_F(FindWindowTest, ResultsFedToThePanelAreCopiedToTheOtherPanelWithF6)
{
    fFind* find = pressCtrlF();
    ASSERT_NE(find, nullptr);
    // With no text, every matching name is listed: all four files.
    search(find, "*.txt;*.log", "");
    ASSERT_EQ(resultPaths(find), QStringList({"a.txt", "b.txt", "sub/c.txt", "sub/d.log"}));
    QTest::mouseClick(control<QPushButton>(find, "cmdFeed"), Qt::LeftButton);
    // Fed results make panel 0 show a result folder, checked through its pidl once loading has
    // ended.
    ASSERT_TRUE(waitUntil([&] {
        return platform::SearchResultFolders::isResultFolder(panel(0).SelFolder_Pidl())
            && !panel(0).folderView()->model().isLoading();
    }, 10000));
    // Named below the folder they share, which the panel stands in for its operations.
    EXPECT_EQ(panelNames(0), QStringList({"a.txt", "b.txt", "sub/c.txt", "sub/d.log"}));
    // The panel reports the folder the results share as its location.
    EXPECT_EQ(panel(0).SelFolder_URL(), left);
    EXPECT_TRUE(panel(0).addressBox()->currentText().startsWith(u"Search Results")) << panel(0).addressBox()->currentText().toStdString();

    QAbstractItemView* view = panel(0).folderView()->itemView();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A takes all four fed results.
    ASSERT_EQ(panel(0).folderView()->selectedCount(), 4);
    // The file commands follow the selection once the panel has reported it.
    ASSERT_TRUE(waitUntil([&] { return main->Command("mnuFileOperation(3)")->isEnabled(); }, 10000));
    // The copy question is answered with 0; TearDown checks that it was asked.
    prompt().expect(QuestionKind::MessageBox, "Copy following files and folders ? ", 0);
    QTest::keyClick(view, Qt::Key_F6);
    // Copies land flat: sub/c.txt arrives as right/c.txt, under its last name.
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.log"})
        EXPECT_TRUE(waitUntil([&] { return QFile::exists(right + QString::fromLatin1(name)); }, 10000)) << name;
    QFile copied(right + "c.txt");
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("gamma with a needle\n"));
    // Copying leaves the source in place.
    EXPECT_TRUE(QFile::exists(left + "sub/c.txt"));
}

// Pack on fed results packs the files themselves, named below the folder they share.
TEST_F(FindWindowTest, ResultsFedToThePanelArePackedFromWhereTheyLie)
{
    fFind* find = pressCtrlF();
    ASSERT_NE(find, nullptr);
    search(find, "*.txt");
    QTest::mouseClick(control<QPushButton>(find, "cmdFeed"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return panelNames(0) == QStringList({"a.txt", "b.txt", "sub/c.txt"}); }));
    QAbstractItemView* view = panel(0).folderView()->itemView();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return main->Command("mnuCmdPack(0)")->isEnabled(); }));
    // Opening the File menu refreshes the commands from the panel's own selection: Pack stays.
    main->RefreshFileCommands(0, QString());
    ASSERT_TRUE(main->Command("mnuCmdPack(0)")->isEnabled());
    cArchiveSession seen;
    // The Compress window is caught as a modal question; its session is kept for the checks and
    // the question is answered with 0.
    prompt().expect(QuestionKind::Modal, QStringLiteral("Compress"), [&seen](const platform::Question& q) {
        seen = qobject_cast<fArcPack*>(q.window)->Session();
        return platform::Answer{0, {}};
    });
    // Ctrl+F1 asks for Pack on the selection.
    QTest::keyClick(view, Qt::Key_F1, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return prompt().allAnswered(); }));
    EXPECT_EQ(seen.folder, left);
    // The list names the files one per line, separated by CR LF, relative to the session's folder.
    QStringList names = seen.fileList.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    names.sort();
    EXPECT_EQ(names, QStringList({"a.txt", "b.txt", "sub/c.txt"}));
    for (const QString& name : names)
        EXPECT_TRUE(QFile::exists(seen.folder + name)) << name.toStdString();
    // The proposed archive lies under left.
    EXPECT_TRUE(seen.archive.startsWith(left)) << seen.archive.toStdString();
}

TEST_F(FindWindowTest, MovedAwayResultsLeaveTheFedPanelAndBackspaceGoesToTheirFolder)
{
    fFind* find = pressCtrlF();
    ASSERT_NE(find, nullptr);
    search(find, "*.txt");
    QTest::mouseClick(control<QPushButton>(find, "cmdFeed"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return panelNames(0) == QStringList({"a.txt", "b.txt", "sub/c.txt"}); }, 10000));
    platform::ShellFolderView& view = *panel(0).folderView();
    // c.txt is chosen by its fed name, "sub/c.txt".
    view.setSelected(view.model().rowOfName("sub/c.txt"), true);
    view.itemView()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return main->Command("mnuFileOperation(4)")->isEnabled(); }, 10000));
    prompt().expect(QuestionKind::MessageBox, "Move following files and folders ? ", 0);
    QTest::keyClick(view.itemView(), Qt::Key_F7);
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(right + "c.txt"); }, 10000));
    // After the move, the panel drops the file that moved away.
    EXPECT_TRUE(waitUntil([&] { return panelNames(0) == QStringList({"a.txt", "b.txt"}); }, 10000));
    // Backspace leaves the result folder for the folder the results share, left.
    QTest::keyClick(view.itemView(), Qt::Key_Backspace);
    EXPECT_TRUE(shows(0, left));
    EXPECT_FALSE(platform::SearchResultFolders::isResultFolder(panel(0).SelFolder_Pidl()));
}

TEST_F(FindWindowTest, TheLastTenSearchesAreKeptNewestFirstAndFillTheFormAgain)
{
    // Twelve searches, "*.0" to "*.11", each with a 2048-byte least size, are remembered directly.
    for (int i = 0; i < 12; ++i) {
        FindCriteria earlier;
        earlier.Folders = {left};
        earlier.Names = QStringLiteral("*.%1").arg(i);
        earlier.MinSize = 2048;
        (void)cFindHistory::Remember(earlier);
    }
    fFind* find = pressCtrlF();
    ASSERT_NE(find, nullptr);
    // This search goes in front, so ten are kept: it, then "*.11" down to "*.3"; "*.0" to "*.2"
    // are dropped.
    search(find, "*.log", "delta");
    QComboBox* history = control<QComboBox>(find, "cmbHistory");
    ASSERT_EQ(history->count(), cFindHistory::Kept);
    // An entry reads the names, then "containing" and the quoted text when there is one, then "in"
    // and the folder.
    EXPECT_EQ(history->itemText(0), QStringLiteral("*.log containing \"delta\" in ") + left);
    EXPECT_TRUE(history->itemText(1).startsWith(u"*.11 in "));
    EXPECT_TRUE(history->itemText(9).startsWith(u"*.3 in "));
    // Chosen, an earlier search fills in the form, limits included.
    history->setCurrentIndex(1);
    // setCurrentIndex from code does not emit activated, so the signal a user's choice would give
    // is emitted by hand.
    emit history->activated(1);
    EXPECT_EQ(control<QComboBox>(find, "cmbNames")->currentText(), QStringLiteral("*.11"));
    EXPECT_TRUE(control<QCheckBox>(find, "chkMinSize")->isChecked());
    // 2048 bytes come back as 2 in KB.
    EXPECT_EQ(control<QLineEdit>(find, "txtMinSize")->text(), QStringLiteral("2"));
    EXPECT_EQ(control<QComboBox>(find, "cmbMinUnit")->currentText(), QStringLiteral("KB"));
    EXPECT_TRUE(control<QComboBox>(find, "cmbText")->currentText().isEmpty());
    // A search run again moves to the front instead of being kept twice.
    search(find, "*.11");
    ASSERT_EQ(history->count(), cFindHistory::Kept);
    EXPECT_TRUE(history->itemText(0).startsWith(u"*.11 in "));
    EXPECT_TRUE(history->itemText(1).startsWith(u"*.log containing"));
    // What is stored holds the same number.
    EXPECT_EQ(cFindHistory::Load().size(), cFindHistory::Kept);
}

// A program that writes its arguments, one a line, into trace, as a stand-in for the desktop's own.
void installRecorder(const QString& program, const QString& trace)
{
    // The script prints each argument on its own line into trace.part, then renames that file to
    // trace, so a waiter that sees trace sees it whole.
    ASSERT_TRUE(writeFile(program, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + trace.toUtf8() + ".part\"\nmv \""
                                       + trace.toUtf8() + ".part\" \"" + trace.toUtf8() + "\"\n"));
    // Only the owner may read, write and run the script.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Waits up to 30 s for path to appear, then returns its text read as UTF-8; it returns empty when
// the file never came or cannot be opened.
QString readWhenThere(const QString& path)
{
    if (!waitUntil([&] { return QFile::exists(path); }, 30000))
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST_F(FindWindowTest, F3AndF4OpenAResultInTheDesktopsViewerAndEditor)
{
    const QString bin = dir.path() + "/bin/";
    QDir().mkpath(bin);
    installRecorder(bin + "xdg-open", dir.path() + "/viewed");
    // bin goes first on PATH, so the xdg-open that runs is the recorder.
    qputenv("PATH", (bin + ":" + qEnvironmentVariable("PATH")).toUtf8());
    installRecorder(bin + "fake-editor", dir.path() + "/edited");
    const QString applications = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/applications/";
    QDir().mkpath(applications);
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    // A desktop entry for the editor script, and mimeapps.list making it the default for
    // text/plain, go in the locations QStandardPaths reports as writable.
    ASSERT_TRUE(writeFile(applications + "fake-editor.desktop",
                          "[Desktop Entry]\nType=Application\nName=Fake Editor\nMimeType=text/plain;\nExec=" + bin.toUtf8()
                              + "fake-editor %f\n"));
    ASSERT_TRUE(writeFile(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/mimeapps.list",
                          "[Default Applications]\ntext/plain=fake-editor.desktop\n"));
    fFind* find = pressCtrlF();
    ASSERT_NE(find, nullptr);
    QTreeView* list = chooseFirstResult(find, "c.txt");
    ASSERT_EQ(resultPaths(find), QStringList{"sub/c.txt"});
    QTest::keyClick(list, Qt::Key_F3);
    // Each program receives the result's full path as its one argument.
    EXPECT_EQ(readWhenThere(dir.path() + "/viewed"), left + "sub/c.txt\n");
    QTest::keyClick(list, Qt::Key_F4);
    EXPECT_EQ(readWhenThere(dir.path() + "/edited"), left + "sub/c.txt\n");
}

// A member is brought out of its archive for the viewer, into a private folder, under its last
// name alone: a name that climbs out of the archive's folders stays inside it too.
TEST_F(FindWindowTest, F3OnAMemberOfAnArchiveShowsACopyOfItThatStaysInItsOwnFolder)
{
    const QString bin = dir.path() + "/bin/";
    QDir().mkpath(bin);
    installRecorder(bin + "xdg-open", dir.path() + "/viewed");
    qputenv("PATH", (bin + ":" + qEnvironmentVariable("PATH")).toUtf8());
    QProcess python;
    // Python writes the zip with docs/e.txt and a member named ../../climb.txt.
    python.start("python3", {"-c", "import sys, zipfile\n"
                                   "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                   "    z.writestr('docs/e.txt', 'epsilon\\n')\n"
                                   "    z.writestr('../../climb.txt', 'outside?\\n')\n",
                             left + "pack.zip"});
    ASSERT_TRUE(python.waitForFinished() && python.exitCode() == 0) << python.readAllStandardError().toStdString();
    fFind* find = pressCtrlF();
    ASSERT_NE(find, nullptr);
    // Archive members are included in the search.
    control<QCheckBox>(find, "chkArchives")->setChecked(true);
    // Each name finds one member. F3 must show a copy in a folder under the temp path whose name
    // begins with duopane-find-, named by its last name alone and holding the member's content.
    for (const auto& [names, content] : {std::pair{"e.txt", "epsilon\n"}, std::pair{"climb.txt", "outside?\n"}}) {
        SCOPED_TRACE(names);
        // The trace from the previous round is removed, so readWhenThere waits for the new one.
        QFile::remove(dir.path() + "/viewed");
        QTreeView* list = chooseFirstResult(find, names);
        ASSERT_EQ(find->Results().rowCount(), 1);
        ASSERT_TRUE(find->Results().Result(0).InArchive());
        QTest::keyClick(list, Qt::Key_F3);
        const QString viewed = readWhenThere(dir.path() + "/viewed").trimmed();
        ASSERT_FALSE(viewed.isEmpty());
        EXPECT_TRUE(viewed.startsWith(QDir::tempPath() + "/duopane-find-")) << viewed.toStdString();
        EXPECT_EQ(QFileInfo(viewed).fileName(), names);
        QFile file(viewed);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray(content));
    }
    // Neither the temp folder nor the test's folder received climb.txt through its climbing name.
    EXPECT_FALSE(QFile::exists(QDir::tempPath() + "/climb.txt"));
    EXPECT_FALSE(QFile::exists(dir.path() + "/climb.txt"));
}

TEST_F(FindWindowTest, ResultsFedToThePanelAreSentByMailFromWhereTheyLie)
{
    const QString bin = dir.path() + "/bin/";
    QDir().mkpath(bin);
    installRecorder(bin + "xdg-email", dir.path() + "/mailed");
    qputenv("PATH", (bin + ":" + qEnvironmentVariable("PATH")).toUtf8());
    fFind* find = pressCtrlF();
    ASSERT_NE(find, nullptr);
    search(find, "*.txt");
    QTest::mouseClick(control<QPushButton>(find, "cmdFeed"), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return panelNames(0) == QStringList({"a.txt", "b.txt", "sub/c.txt"}); }, 10000));
    QAbstractItemView* view = panel(0).folderView()->itemView();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(panel(0).folderView()->selectedCount(), 3);
    main->SendSelectedFiles();
    const QStringList arguments = readWhenThere(dir.path() + "/mailed").split(u'\n', Qt::SkipEmptyParts);
    QStringList attached;
    // Each "--attach" is followed by one path; the next lookup starts past that pair.
    for (qsizetype at = arguments.indexOf(QStringLiteral("--attach")); at >= 0 && at + 1 < arguments.size();
         at = arguments.indexOf(QStringLiteral("--attach"), at + 2))
        attached << arguments.at(at + 1);
    attached.sort();
    // The attachments are the files' own paths under left, sub/c.txt included.
    EXPECT_EQ(attached, QStringList({left + "a.txt", left + "b.txt", left + "sub/c.txt"})) << arguments.join(u' ').toStdString();
}

TEST_F(FindWindowTest, Screenshots)
{
    fFind* find = pressCtrlF();
    ASSERT_NE(find, nullptr);
    find->resize(900, 520);
    search(find, "*.txt", "needle");
    // A short wait lets the list paint before the grab.
    QTest::qWait(50);
    QDir().mkpath(duopane::test::buildDir() + "/screenshots");
    EXPECT_TRUE(find->grab().save(duopane::test::buildDir() + "/screenshots/find.png"));
    QTest::mouseClick(control<QPushButton>(find, "cmdFeed"), Qt::LeftButton);
    // Two files hold "needle", a.txt and sub/c.txt, so the fed panel is awaited by that count.
    ASSERT_TRUE(waitUntil([&] { return panelNames(0).size() == 2; }, 10000));
    QTest::qWait(50);
    EXPECT_TRUE(main->grab().save(duopane::test::buildDir() + "/screenshots/find-fed-panel.png"));
}

} // namespace
