// The main window driven like a user: keys for the file commands between the two panels, swapping,
// the next panel, the splitter, the caption and the Go commands, the user menu.
#include "app/AppSettings.h"
#include "app/fMain.h"
#include "app/mSettings.h"
#include "archiver/fArcMain.h"
#include "folderbrowser/BrivoFolderBrowser.h"
#include "foldertree/BrivoFolderTreeView.h"
#include "platform/browser/BrowserControl.h"
#include "platform/browser/ShellFolderView.h"
#include "platform/registry/RegistryTypes.h"
#include "platform/shell/ShellNamespace.h"
#include "platform/core/SystemFolders.h"
#include "tests/folderbrowser/PanelTyping.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestEnvironment.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRubberBand>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>

using duopane::test::prompt;
using duopane::test::writeFile;
using platform::QuestionKind;

namespace {

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("DUOPANE_NO_WEB_ENGINE", "1");
        // Both folders end in a slash because SelFolder_URL and folderPath report them that way;
        // shows() compares against these exact strings.
        left = dir.path() + "/left/";
        right = dir.path() + "/right/";
        // mkpath creates left on the way to sub.
        QDir().mkpath(left + "sub");
        QDir().mkpath(right);
        ASSERT_TRUE(writeFile(left + "a.txt", "alpha"));
        ASSERT_TRUE(writeFile(left + "b.txt", "beta"));
        AppSettings() = {};
        AppSettings().Folder[0] = left;
        AppSettings().Folder[1] = right;
        AppSettings().Style[0] = 1;
        AppSettings().Style[1] = 1;
    }
    // Every question scripted with prompt().expect must have been asked.
    void TearDown() override { EXPECT_TRUE(prompt().allAnswered()); }

    void open()
    {
        window = std::make_unique<fMain>();
        window->resize(1000, 600);
        window->show();
        // open() returns only when both panels have loaded their folders, so each test starts from
        // a loaded model.
        ASSERT_TRUE(shows(0, left));
        ASSERT_TRUE(shows(1, right));
    }
    BrivoFolderBrowser& panel(int i) { return *window->GetBrivoBR(i); }
    bool shows(int i, const QString& folder)
    {
        // All three must hold at once: the address, a finished load, and the model's own folder.
        // The wait lasts up to ten seconds.
        const bool ok = QTest::qWaitFor([&] {
            return panel(i).SelFolder_URL() == folder && !panel(i).folderView()->model().isLoading()
                && panel(i).folderView()->model().folderPath() == folder;
        }, 10000);
        // Reports where the panel actually is, and returns false so the caller's ASSERT stops the
        // test.
        if (!ok)
            ADD_FAILURE() << "panel " << i << " is at " << panel(i).SelFolder_URL().toStdString() << ", wanted " << folder.toStdString();
        return ok;
    }
    void select(int i, const QString& name)
    {
        platform::ShellFolderView& view = *panel(i).folderView();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.model().rowOfName(name) >= 0; }, 5000));
        // Clearing first leaves exactly one selected row, so the commands act on this name alone.
        view.detailsView()->selectionModel()->clearSelection();
        view.setSelected(view.model().rowOfName(name), true);
        // The keyboard goes to this panel's list, so a following press() reaches it and this panel
        // becomes the active one.
        view.itemView()->setFocus();
        QApplication::processEvents();
    }
    // A key typed into the active panel's folder view, where the user's keyboard is.
    void press(int key, Qt::KeyboardModifiers modifiers = {})
    {
        // The target is whichever panel ActivePanel names, so F12 changes where later presses go.
        QTest::keyClick(panel(window->ActivePanel()).folderView()->itemView(), Qt::Key(key), modifiers);
    }

    QTemporaryDir dir{QStringLiteral("/var/tmp/duopane-main-XXXXXX")};
    QString left, right;
    std::unique_ptr<fMain> window;
};

TEST_F(MainWindowTest, FileKeysCopyMoveMakeAndDeleteBetweenThePanels)
{
    open();
    select(0, "a.txt");
    // Registered before the key press, because the question is asked while the key is being
    // handled. It is answered with 0.
    prompt().expect(QuestionKind::MessageBox, "Copy following files and folders ? ", 0);
    press(Qt::Key_F6);
    EXPECT_EQ(QFile(right + "a.txt").exists(), true);
    // A copy leaves the source in place.
    EXPECT_TRUE(QFile::exists(left + "a.txt"));

    select(0, "b.txt");
    prompt().expect(QuestionKind::MessageBox, "Move following files and folders ? ", 0);
    press(Qt::Key_F7);
    EXPECT_TRUE(QFile::exists(right + "b.txt"));
    EXPECT_FALSE(QFile::exists(left + "b.txt"));
    // The other panel shows what arrived without being told.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel(1).folderView()->model().rowOfName("b.txt") >= 0; }, 10000));

    prompt().expect(QuestionKind::Modal, "New Folder", [](const platform::Question& question) {
        auto* dialog = qobject_cast<QDialog*>(question.window);
        // The zero-delay timer fires inside question.run(), once the dialog's event loop is
        // running; Return then confirms the name.
        QTimer::singleShot(0, dialog, [dialog] {
            auto* edit = dialog->findChild<QLineEdit*>("txtName");
            QTest::keyClicks(edit, "Made here");
            QTest::keyClick(edit, Qt::Key_Return);
        });
        return platform::Answer{question.run(), {}};
    });
    press(Qt::Key_F8);
    EXPECT_TRUE(QFileInfo(left + "Made here").isDir());

    select(0, "a.txt");
    // Answered with 6, after which the file is expected to be gone.
    prompt().expect(QuestionKind::SystemMessageBox, "send 'a.txt' to the Trash?", 6);
    press(Qt::Key_Delete);
    EXPECT_FALSE(QFile::exists(left + "a.txt"));
}

TEST_F(MainWindowTest, SwapNextPanelAndTheCaptionFollowThePanels)
{
    open();
    panel(0).folderView()->itemView()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(window->ActivePanel(), 0);
    // Swapping exchanges the panels' folders: panel 0 then shows right and panel 1 shows left.
    window->Command("mnuViewGo(3)")->trigger();     // Ctrl+S
    ASSERT_TRUE(shows(0, right));
    ASSERT_TRUE(shows(1, left));

    // F12 moves the active panel from 0 to 1.
    press(Qt::Key_F12);
    EXPECT_EQ(window->ActivePanel(), 1);

    // The inactive panel's title still becomes the caption.
    panel(0).NavigateTV(dir.path() + "/left/sub");
    ASSERT_TRUE(shows(0, left + "sub/"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->windowTitle() == "sub"; }, 5000)) << window->windowTitle().toStdString();
}

TEST_F(MainWindowTest, GoCommandsFollowTheActivePanel)
{
    open();
    panel(0).folderView()->itemView()->setFocus();
    QApplication::processEvents();
    // Navigating into sub gives Back something to return to; Forward has nothing yet.
    panel(0).NavigateTV(left + "sub");
    ASSERT_TRUE(shows(0, left + "sub/"));
    // In sub, mnuViewGo(0), which is Back, and mnuViewGo(2) are enabled, and mnuViewGo(1) is not.
    // After Back, (1) returns to sub, and (2) then goes up to left again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->Command("mnuViewGo(0)")->isEnabled(); }, 5000));
    EXPECT_FALSE(window->Command("mnuViewGo(1)")->isEnabled());
    EXPECT_TRUE(window->Command("mnuViewGo(2)")->isEnabled());
    window->Command("mnuViewGo(0)")->trigger();
    ASSERT_TRUE(shows(0, left));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->Command("mnuViewGo(1)")->isEnabled(); }, 5000));
    window->Command("mnuViewGo(1)")->trigger();
    ASSERT_TRUE(shows(0, left + "sub/"));
    window->Command("mnuViewGo(2)")->trigger();
    ASSERT_TRUE(shows(0, left));
    // Up selects the folder it came from; Pack follows that selection.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->Command("mnuCmdPack(0)")->isEnabled(); }, 5000));
    // Exactly one row is selected: the folder Up came from.
    EXPECT_EQ(panel(0).folderView()->selectedRows(),
              QList<int>{panel(0).folderView()->model().rowOfName("sub")});
    // Dial-up is always offered; without NetworkManager it says so.
    EXPECT_TRUE(window->Command("mnuInternetSub(0)")->isEnabled());
}

TEST_F(MainWindowTest, CtrlLPutsTheKeyboardInTheActivePanelsAddressBox)
{
    open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Each panel is made active in turn; F12 is pressed only when the other panel holds the
    // keyboard.
    for (int i : {0, 1}) {
        if (window->ActivePanel() != i)
            press(Qt::Key_F12);
        ASSERT_EQ(window->ActivePanel(), i);
        panel(i).folderView()->itemView()->setFocus();
        press(Qt::Key_L, Qt::ControlModifier);
        QLineEdit* address = panel(i).addressBox()->lineEdit();
        // Ctrl+L gives focus to the address combo box itself, while the text sits selected in its
        // line edit.
        EXPECT_EQ(QApplication::focusWidget(), panel(i).addressBox()) << "panel " << i;
        EXPECT_EQ(address->selectedText(), i == 0 ? left : right) << "the old address, ready to be typed over";
    }
    // Typed over and entered, the new address is where the panel goes.
    QLineEdit* address = panel(1).addressBox()->lineEdit();
    // Typing replaces the selected old address.
    QTest::keyClicks(address, left + "sub");
    QTest::keyClick(address, Qt::Key_Return);
    EXPECT_TRUE(shows(1, left + "sub/"));
}

TEST_F(MainWindowTest, TheSplitterStopsAtFiveAndNinetyFivePercent)
{
    open();
    auto* splitter = window->findChild<QSplitter*>("InVisLine");
    ASSERT_TRUE(splitter);
    QWidget* handle = splitter->handle(1);
    const QPoint middle = handle->rect().center();
    // -2000 and 4000 pixels lie well past both ends of the 1000-pixel window, so each drag hits a
    // limit.
    for (const int to : {-2000, 4000}) {
        QTest::mousePress(handle, Qt::LeftButton, {}, middle);
        // Sent as a QMouseEvent with the left button held, so the handle receives a drag and not a
        // plain move.
        QMouseEvent move(QEvent::MouseMove, QPointF(middle.x() + to, middle.y()), handle->mapToGlobal(QPointF(middle.x() + to, middle.y())),
                         Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, middle + QPoint(to, 0));
        // SplitFactor is a percentage clamped to 5 and 95, and the splitter's real sizes match it
        // within one percent.
        EXPECT_EQ(window->SplitFactor(), to < 0 ? 5 : 95);
        const QList<int> sizes = splitter->sizes();
        EXPECT_NEAR(100.0 * sizes[0] / (sizes[0] + sizes[1]), to < 0 ? 5 : 95, 1.0);
    }
}

TEST_F(MainWindowTest, TheUserMenuListsTheLaunchersOfTheLinkFolder)
{
    const QString links = platform::PrivateLinkFolder();
    QDir().mkpath(links);
    // Name=Editor is not what the menu shows: the captions below are file names without their
    // extension. Notes.txt, which is no launcher, is listed too.
    ASSERT_TRUE(writeFile(links + "Text Editor.desktop", "[Desktop Entry]\nType=Application\nName=Editor\nExec=true\n"));
    ASSERT_TRUE(writeFile(links + "Notes.txt", "n"));
    open();
    QStringList captions;
    for (const QAction* action : window->UserMenu()->actions())
        captions.append(action->text());
    // Sorted so that the menu's own order does not matter.
    captions.sort();
    EXPECT_EQ(captions, QStringList({"Notes", "Text Editor"}));
}

} // namespace

namespace {

TEST_F(MainWindowTest, CtrlMComparesTheTwoPanelsFolders)
{
    open();
    QStringList folders;
    prompt().expect(QuestionKind::Modal, "Compare Directories", [&](const platform::Question& question) {
        auto* dialog = qobject_cast<QDialog*>(question.window);
        // Both paths are read, then the dialog is rejected, which ends question.run().
        QTimer::singleShot(0, dialog, [dialog, &folders] {
            for (const char* name : {"txtPath_0", "txtPath_1"})
                if (auto* edit = dialog->findChild<QLineEdit*>(name))
                    folders.append(edit->text());
            dialog->reject();
        });
        return platform::Answer{question.run(), {}};
    });
    panel(0).folderView()->itemView()->setFocus();
    // Ctrl+M goes to the window, not to a panel. With panel 0 focused, txtPath_0 gets left and
    // txtPath_1 gets right.
    QTest::keyClick(window.get(), Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(folders, QStringList({left, right}));
}

} // namespace

namespace {

TEST_F(MainWindowTest, ATypedFtpAddressOpensTheFtpConnection)
{
    open();
    QString host, port;
    prompt().expect(QuestionKind::Modal, "FTP Quick Connection", [&](const platform::Question& question) {
        auto* dialog = qobject_cast<QWidget*>(question.window);
        // The dialog is never run; its fields are filled before it would be shown. Returning 0
        // closes it without connecting.
        host = dialog->findChild<QLineEdit*>("txtFTPAccount_0")->text();
        port = dialog->findChild<QLineEdit*>("txtFTPPort")->text();
        return platform::Answer{0, {}};     // closed: nothing is connected
    });
    duopane::test::typeAddress(panel(0), "ftp://127.0.0.1:2121/");
    EXPECT_EQ(host, "127.0.0.1");
    EXPECT_EQ(port, "2121");
    EXPECT_EQ(panel(0).SelFolder_URL(), left);   // the panel stays where it was
}

} // namespace

namespace {

// An archive opened from a panel goes to the archive browser inside the main window; the Pack
// and Unpack commands follow the selection and wait while the browser is open.
TEST_F(MainWindowTest, AnArchiveOpensInTheArchiveBrowser)
{
    // With -j, a.txt is stored without its folder, so the archive lists one top-level row named
    // a.txt.
    ASSERT_EQ(QProcess::execute("zip", {"-q", left + "x.zip", left + "a.txt", "-j"}), 0);
    open();
    QAction* pack = window->Command("mnuCmdPack(0)");
    QAction* unpack = window->Command("mnuCmdPack(1)");
    select(0, "a.txt");
    // Commands are refreshed explicitly after each selection instead of waiting for the window. A
    // plain file enables Pack only; a zip enables Unpack only.
    window->RefreshFileCommands(0, QString());
    EXPECT_TRUE(pack->isEnabled());
    EXPECT_FALSE(unpack->isEnabled());
    select(0, "x.zip");
    window->RefreshFileCommands(0, QString());
    EXPECT_FALSE(pack->isEnabled());
    EXPECT_TRUE(unpack->isEnabled());

    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([] { return fArcMain::Instance() && fArcMain::Instance()->isVisible(); }, 10000));
    QPointer<fArcMain> browser = fArcMain::Instance();
    EXPECT_EQ(browser->window()->parentWidget(), window.get());
    // The browser is six tenths of the main window each way, for example 600 by 360 when the
    // window keeps 1000 by 600.
    EXPECT_EQ(browser->size(), QSize(window->width() * 6 / 10, window->height() * 6 / 10));
    auto* list = browser->findChild<QTreeView*>("LV1");
    ASSERT_EQ(list->model()->rowCount(), 1);
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), "a.txt");
    // While the browser is open both commands rest.
    window->RefreshFileCommands(0, QString());
    EXPECT_FALSE(unpack->isEnabled());
    // While the browser is open, triggering Unpack changes nothing: the same instance stays.
    unpack->trigger();
    EXPECT_EQ(fArcMain::Instance(), browser.data());

    browser->close();
    // The QPointer becomes null only when the browser object is deleted, so closing must delete
    // it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser.isNull(); }, 10000));
    // Unpack opens the selected archive the same way.
    window->RefreshFileCommands(0, QString());
    ASSERT_TRUE(unpack->isEnabled());
    // With the browser gone, Unpack opens the selected zip again and shows its one row.
    unpack->trigger();
    ASSERT_NE(fArcMain::Instance(), nullptr);
    EXPECT_EQ(fArcMain::Instance()->findChild<QTreeView*>("LV1")->model()->rowCount(), 1);
}

} // namespace

namespace {

TEST_F(MainWindowTest, TheConfigurationsArchiverButtonOpensTheArchiverSettings)
{
    open();
    bool archiverSettings = false;
    prompt().expect(QuestionKind::Modal, "Configuration", [&](const platform::Question& question) {
        auto* dialog = qobject_cast<QDialog*>(question.window);
        // Registered inside the outer handler and before the click, because the archiver dialog is
        // asked for during click(). The outer Configuration dialog is never run and is answered
        // with 0.
        prompt().expect(QuestionKind::Modal, "Archiver Configuration", [&](const platform::Question&) {
            archiverSettings = true;
            return platform::Answer{0, {}};
        });
        dialog->findChild<QPushButton*>("cmdConfigOther_0")->click();
        return platform::Answer{0, {}};
    });
    window->Command("mnuViewConfig")->trigger();
    EXPECT_TRUE(archiverSettings);
}

} // namespace

namespace {

// The Edit menu follows the keyboard: on in a panel's list (after F12 too, with a selection), off
// in an address box, whose own Ctrl+C and Ctrl+V it would take.
TEST_F(MainWindowTest, TheEditMenuIsOnWhereItsKeysWork)
{
    open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* edit = window->findChild<QMenu*>("mnuEdit");
    // The selection and keyboard are in panel 0's list, so Edit is on.
    select(0, "a.txt");
    EXPECT_TRUE(edit->isEnabled());
    press(Qt::Key_F12);
    EXPECT_EQ(window->ActivePanel(), 1);
    press(Qt::Key_F12);
    EXPECT_EQ(window->ActivePanel(), 0);
    EXPECT_EQ(QApplication::focusWidget(), panel(0).folderView()->itemView());
    EXPECT_TRUE(edit->isEnabled()) << "after F12 with a selection in the list";
    // Ctrl+L moves the keyboard into the address box, and Edit turns off there.
    press(Qt::Key_L, Qt::ControlModifier);
    EXPECT_FALSE(edit->isEnabled()) << "in the address box";
    panel(0).folderView()->itemView()->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(edit->isEnabled());
}

// The active panel is the one with the keyboard, whatever widget has it: a page the panel showed
// after the window was made, a tree shown and hidden. Back then acts on that panel.
TEST_F(MainWindowTest, TheActivePanelFollowsTheKeyboardIntoPagesAndTrees)
{
    ASSERT_TRUE(writeFile(left + "page.htm", "<html><head><title>Left page</title></head><body>hello</body></html>"));
    open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    select(0, "page.htm");
    // Return opens the page inside panel 0: the browser no longer shows a folder, and the address
    // becomes the file.
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel(0).browser()->showsFolder() && panel(0).SelFolder_URL() == left + "page.htm"; }, 10000));
    QApplication::processEvents();
    EXPECT_EQ(window->ActivePanel(), 0) << "the page took the keyboard in its own panel";
    EXPECT_TRUE(panel(0).isAncestorOf(QApplication::focusWidget()));

    // The page is clicked after the right panel was made active.
    panel(1).folderView()->itemView()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->ActivePanel() == 1; }, 5000));
    QWidget* page = panel(0).browser()->currentView()->focusProxy();
    ASSERT_TRUE(page);
    // Clicks the page's first child widget, or the focus proxy itself when it has none.
    QTest::mouseClick(page->findChildren<QWidget*>().value(0, page), Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->ActivePanel() == 0; }, 5000));
    // Back acts on panel 0, because the click made it active again; panel 1 keeps its folder.
    window->Command("mnuViewGo(0)")->trigger();   // Back
    ASSERT_TRUE(shows(0, left));
    EXPECT_EQ(panel(1).SelFolder_URL(), right);

    // A tree with the keyboard, hidden: the keyboard stays in its panel.
    panel(0).SetTreeVisible(true);
    panel(0).tree()->GetTv()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel(0).tree()->isAncestorOf(QApplication::focusWidget()); }, 5000));
    // The panel's own "Tree" action hides the tree while it holds the keyboard.
    panel(0).findChild<QAction*>("Tree")->trigger();
    QApplication::processEvents();
    EXPECT_FALSE(panel(0).tree()->isVisible());
    EXPECT_TRUE(panel(0).isAncestorOf(QApplication::focusWidget()));
    EXPECT_EQ(window->ActivePanel(), 0);
}

// While a panel shows a page the file commands rest, each by its own rule; the menu and Exit stay.
TEST_F(MainWindowTest, APageLeavesTheFilesMenuAndExitOpen)
{
    ASSERT_TRUE(writeFile(left + "page.htm", "<html><body>a page</body></html>"));
    open();
    panel(0).folderView()->itemView()->setFocus();
    // Navigating to the file shows it as a page in panel 0.
    panel(0).NavigateTV(left + "page.htm");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel(0).browser()->showsFolder() && panel(0).SelFolder_URL() == left + "page.htm"; }, 10000));
    window->RefreshFileCommands(0, QString());
    EXPECT_TRUE(window->findChild<QMenu*>("mnuFile")->isEnabled());
    EXPECT_TRUE(window->Command("mnuFileExit")->isEnabled());
    // mnuFileOperation(0) to (7): all eight are off while the page is shown.
    for (int i = 0; i <= 7; ++i)
        EXPECT_FALSE(window->Command(QStringLiteral("mnuFileOperation(%1)").arg(i))->isEnabled()) << i;
}

// Ctrl+F2 on a file that is no archive says so on the status line and does nothing else: no
// rename dialog (an unexpected question fails the test).
TEST_F(MainWindowTest, UnpackOnAFileThatIsNoArchiveSaysSo)
{
    open();
    select(0, "a.txt");
    window->RefreshFileCommands(0, QString());
    ASSERT_FALSE(window->Command("mnuCmdPack(1)")->isEnabled());
    // Unpack is disabled, yet Ctrl+F2 still reaches a handler that reports on the status line. The
    // name appears upper-cased there.
    press(Qt::Key_F2, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel(0).StatusText() == "'A.TXT' IS NO ARCHIVE !!!"; }, 5000))
        << panel(0).StatusText().toStdString();
    EXPECT_TRUE(QFile::exists(left + "a.txt"));
    // No archive browser was opened.
    EXPECT_EQ(fArcMain::Instance(), nullptr);
}

// The splitter shows where it goes and the split while it is dragged: the grey line and the tip.
TEST_F(MainWindowTest, TheSplitterShowsTheSplitWhileDragged)
{
    open();
    auto* splitter = window->findChild<QSplitter*>("InVisLine");
    QWidget* handle = splitter->handle(1);
    auto* tip = window->findChild<QLineEdit*>("txtTip");
    ASSERT_TRUE(tip);
    EXPECT_FALSE(tip->isVisible());
    const QPoint middle = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, middle);
    // A quarter of the splitter's width, in handle coordinates, puts the tip at "25.0 %", with one
    // decimal.
    const QPoint to = handle->mapFrom(splitter, QPoint(splitter->width() / 4, middle.y()));
    QMouseEvent move(QEvent::MouseMove, QPointF(to), handle->mapToGlobal(QPointF(to)), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(handle, &move);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->text(), "25.0 %");
    const auto lines = splitter->findChildren<QRubberBand*>();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](QRubberBand* line) { return line->isVisible(); }))
        << "the line where the splitter will go";
    // Panel 0 is still wider than a third mid-drag: only the rubber band moves until the release.
    EXPECT_EQ(panel(0).width() > splitter->width() / 3, true) << "the panels keep their widths until the release";
    QTest::mouseRelease(handle, Qt::LeftButton, {}, to);
    EXPECT_FALSE(tip->isVisible());
    // Releasing at the same point stores 25 as the split.
    EXPECT_EQ(window->SplitFactor(), 25);
}

// An archive opened from a panel unpacks, unless the user says otherwise, to the other panel's folder.
TEST_F(MainWindowTest, UnpackingStartsAtTheOtherPanelsFolder)
{
    ASSERT_EQ(QProcess::execute("zip", {"-q", left + "x.zip", left + "a.txt", "-j"}), 0);
    // The desktop folder, where the dialog's tree starts, is there as on most desktops.
    QDir().mkpath(QString::fromUtf8(platform::ShellNamespace::desktopFolder()));
    open();
    select(0, "x.zip");
    press(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([] { return fArcMain::Instance() && fArcMain::Instance()->isVisible(); }, 10000));
    QString target;
    // Registered after the browser opened but before Extract, which asks for this modal. The
    // dialog is not run; only the folder box is read.
    prompt().expect(QuestionKind::Modal, "Extract files in 'x.zip'", [&](const platform::Question& question) {
        auto* dialog = qobject_cast<QDialog*>(question.window);
        if (auto* folder = dialog->findChild<QComboBox*>("cmbFolder"))
            target = folder->currentText();
        return platform::Answer{0, {}};
    });
    fArcMain::Instance()->Extract();
    // The default target is the right panel's folder, slash included.
    EXPECT_EQ(target, right);
    fArcMain::Instance()->close();
}

} // namespace

namespace {

// A window left in the normal state opens where and as large as it was, on the screen even when
// that got smaller; each panel's tree and sort come back with it.
TEST_F(MainWindowTest, TheWindowAndThePanelsOpenAsTheyWereLeft)
{
    AppSettingsRecord& s = AppSettings();
    s.WindowState = 0;
    // Stored positions and sizes are 15 units per pixel: Left 1050 gives x 70, and Width 10500
    // gives width 700.
    s.Left = 70 * 15;
    s.Top = 60 * 15;
    s.Width = 700 * 15;
    s.Height = 500 * 15;
    // The tree is on only for panel 1. Panel 0 sorts column 3 with SortOrder 1, which shows as
    // descending; panel 1 keeps column 0.
    s.Tree[1] = 1;
    s.SortColumn[0] = 3;
    s.SortOrder[0] = 1;
    window = std::make_unique<fMain>();
    window->show();
    ASSERT_TRUE(shows(0, left));
    EXPECT_EQ(window->geometry(), QRect(70, 60, 700, 500));
    EXPECT_FALSE(panel(0).TreeVisible());
    EXPECT_TRUE(panel(1).TreeVisible());
    EXPECT_EQ(panel(0).SortColumn(), 3);
    EXPECT_EQ(panel(0).SortOrder(), Qt::DescendingOrder);
    EXPECT_EQ(panel(1).SortColumn(), 0);
    // Saving, clearing the record and reading it back from HKEY_CURRENT_USER shows the values went
    // through the registry, not just memory.
    window->SaveSettings();
    AppSettings() = {};
    mSettings::ReadSettings(platform::registry::HKEY_CURRENT_USER);
    EXPECT_EQ(AppSettings().Tree[1], 1);
    EXPECT_EQ(AppSettings().SortColumn[0], 3);
    EXPECT_EQ(AppSettings().Width, 700 * 15);
    // A fresh window is made below so that it reads the changed record.
    window.reset();

    // Left on a larger screen, far to the right and below.
    AppSettings().Folder[0] = left;
    AppSettings().Folder[1] = right;
    // 3000 by 2000 pixels with a 2500 by 1600 size: the window must be pulled onto the available
    // area, with its top-left inside it. It must be no larger than the screen or its minimum size
    // hint, and narrower than stored.
    AppSettings().Left = 3000 * 15;
    AppSettings().Top = 2000 * 15;
    AppSettings().Width = 2500 * 15;
    AppSettings().Height = 1600 * 15;
    window = std::make_unique<fMain>();
    window->show();
    ASSERT_TRUE(shows(0, left));
    const QRect room = window->screen()->availableGeometry();
    const QRect shown = window->geometry();
    EXPECT_TRUE(room.contains(shown.topLeft())) << shown.x() << "," << shown.y();
    EXPECT_LE(shown.width(), std::max(room.width(), window->minimumSizeHint().width()));
    EXPECT_LE(shown.height(), std::max(room.height(), window->minimumSizeHint().height()));
    EXPECT_LT(shown.width(), 2500);
}

} // namespace
