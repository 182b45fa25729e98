// The main window driven like a user: keys for the file commands between the two panels, swapping,
// the next panel, the splitter, the caption and the Go commands, the user menu.
#include "app/AppSettings.h"
#include "app/fMain.h"
#include "archiver/fArcMain.h"
#include "folderbrowser/BrivoFolderBrowser.h"
#include "platform/browser/ShellFolderView.h"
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
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

using duopane::test::prompt;
using duopane::test::writeFile;
using platform::QuestionKind;

namespace {

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("DUOPANE_NO_WEB_ENGINE", "1");
        left = dir.path() + "/left/";
        right = dir.path() + "/right/";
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
    void TearDown() override { EXPECT_TRUE(prompt().allAnswered()); }

    void open()
    {
        window = std::make_unique<fMain>();
        window->resize(1000, 600);
        window->show();
        ASSERT_TRUE(shows(0, left));
        ASSERT_TRUE(shows(1, right));
    }
    BrivoFolderBrowser& panel(int i) { return *window->GetBrivoBR(i); }
    bool shows(int i, const QString& folder)
    {
        const bool ok = QTest::qWaitFor([&] {
            return panel(i).SelFolder_URL() == folder && !panel(i).folderView()->model().isLoading()
                && panel(i).folderView()->model().folderPath() == folder;
        }, 10000);
        if (!ok)
            ADD_FAILURE() << "panel " << i << " is at " << panel(i).SelFolder_URL().toStdString() << ", wanted " << folder.toStdString();
        return ok;
    }
    void select(int i, const QString& name)
    {
        platform::ShellFolderView& view = *panel(i).folderView();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.model().rowOfName(name) >= 0; }, 5000));
        view.detailsView()->selectionModel()->clearSelection();
        view.setSelected(view.model().rowOfName(name), true);
        view.itemView()->setFocus();
        QApplication::processEvents();
    }
    // A key typed into the active panel's folder view, where the user's keyboard is.
    void press(int key, Qt::KeyboardModifiers modifiers = {})
    {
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
    prompt().expect(QuestionKind::MessageBox, "Copy following files and folders ? ", 0);
    press(Qt::Key_F6);
    EXPECT_EQ(QFile(right + "a.txt").exists(), true);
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
    window->Command("mnuViewGo(3)")->trigger();     // Ctrl+S
    ASSERT_TRUE(shows(0, right));
    ASSERT_TRUE(shows(1, left));

    press(Qt::Key_F12);
    EXPECT_EQ(window->ActivePanel(), 1);
    EXPECT_FALSE(window->findChild<QMenu*>("mnuEdit")->isEnabled());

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
    panel(0).NavigateTV(left + "sub");
    ASSERT_TRUE(shows(0, left + "sub/"));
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
    // A command whose part is not built yet is there, and disabled.
    EXPECT_FALSE(window->Command("mnuCmdPack(0)")->isEnabled());
    // Dial-up is always offered; without NetworkManager it says so.
    EXPECT_TRUE(window->Command("mnuInternetSub(0)")->isEnabled());
}

TEST_F(MainWindowTest, CtrlLPutsTheKeyboardInTheActivePanelsAddressBox)
{
    open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    for (int i : {0, 1}) {
        if (window->ActivePanel() != i)
            press(Qt::Key_F12);
        ASSERT_EQ(window->ActivePanel(), i);
        panel(i).folderView()->itemView()->setFocus();
        press(Qt::Key_L, Qt::ControlModifier);
        QLineEdit* address = panel(i).addressBox()->lineEdit();
        EXPECT_EQ(QApplication::focusWidget(), panel(i).addressBox()) << "panel " << i;
        EXPECT_EQ(address->selectedText(), i == 0 ? left : right) << "the old address, ready to be typed over";
    }
    // Typed over and entered, the new address is where the panel goes.
    QLineEdit* address = panel(1).addressBox()->lineEdit();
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
    for (const int to : {-2000, 4000}) {
        QTest::mousePress(handle, Qt::LeftButton, {}, middle);
        QMouseEvent move(QEvent::MouseMove, QPointF(middle.x() + to, middle.y()), handle->mapToGlobal(QPointF(middle.x() + to, middle.y())),
                         Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, middle + QPoint(to, 0));
        EXPECT_EQ(window->SplitFactor(), to < 0 ? 5 : 95);
        const QList<int> sizes = splitter->sizes();
        EXPECT_NEAR(100.0 * sizes[0] / (sizes[0] + sizes[1]), to < 0 ? 5 : 95, 1.0);
    }
}

TEST_F(MainWindowTest, TheUserMenuListsTheLaunchersOfTheLinkFolder)
{
    const QString links = platform::PrivateLinkFolder();
    QDir().mkpath(links);
    ASSERT_TRUE(writeFile(links + "Text Editor.desktop", "[Desktop Entry]\nType=Application\nName=Editor\nExec=true\n"));
    ASSERT_TRUE(writeFile(links + "Notes.txt", "n"));
    open();
    QStringList captions;
    for (const QAction* action : window->UserMenu()->actions())
        captions.append(action->text());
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
        QTimer::singleShot(0, dialog, [dialog, &folders] {
            for (const char* name : {"txtPath_0", "txtPath_1"})
                if (auto* edit = dialog->findChild<QLineEdit*>(name))
                    folders.append(edit->text());
            dialog->reject();
        });
        return platform::Answer{question.run(), {}};
    });
    panel(0).folderView()->itemView()->setFocus();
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
    ASSERT_EQ(QProcess::execute("zip", {"-q", left + "x.zip", left + "a.txt", "-j"}), 0);
    open();
    QAction* pack = window->Command("mnuCmdPack(0)");
    QAction* unpack = window->Command("mnuCmdPack(1)");
    select(0, "a.txt");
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
    EXPECT_EQ(browser->size(), QSize(window->width() * 6 / 10, window->height() * 6 / 10));
    auto* list = browser->findChild<QTreeView*>("LV1");
    ASSERT_EQ(list->model()->rowCount(), 1);
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), "a.txt");
    // While the browser is open both commands rest.
    window->RefreshFileCommands(0, QString());
    EXPECT_FALSE(unpack->isEnabled());
    unpack->trigger();
    EXPECT_EQ(fArcMain::Instance(), browser.data());

    browser->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser.isNull(); }, 10000));
    // Unpack opens the selected archive the same way.
    window->RefreshFileCommands(0, QString());
    ASSERT_TRUE(unpack->isEnabled());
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
    prompt().expect(QuestionKind::Modal, "Configurarion", [&](const platform::Question& question) {
        auto* dialog = qobject_cast<QDialog*>(question.window);
        prompt().expect(QuestionKind::Modal, "Archiver Configurarion", [&](const platform::Question&) {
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
