// The two about windows: their links, and how the Help menu opens them.
#include "app/AppSettings.h"
#include "app/fAboutDuopn.h"
#include "app/fAboutPlugIn.h"
#include "app/fConfig.h"
#include "app/fMain.h"
#include "ftp/fFTPSites.h"
#include "folderbrowser/BrivoFolderBrowser.h"
#include "platform/browser/ShellFolderView.h"
#include "platform/core/SystemFolders.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using duopane::test::prompt;
using duopane::test::writeFile;
using platform::QuestionKind;

namespace {

// The test records a failure naming the label when it is missing, but the pointer is still
// returned, null in that case.
QLabel* label(QWidget& window, const QString& name)
{
    auto* found = window.findChild<QLabel*>(name);
    EXPECT_TRUE(found) << name.toStdString();
    return found;
}

// The feature text must mention the desktop mail sender and none of the listed Windows terms.
TEST(AboutDuopn, TheFeaturesNameWhatALinuxUserHas)
{
    fAboutDuopn about;
    const QString info = label(about, "txtInfo")->text();
    EXPECT_TRUE(info.contains("Selected file sender by the desktop's mail program")) << info.toStdString();
    for (const char* windowsWord : {"MAPI", "RAS", "Remote Access Services"})
        EXPECT_FALSE(info.contains(windowsWord)) << windowsWord;
}

TEST(ConfigurationWindows, CaptionsAreSpelledOneWay)
{
    app::fConfig config({});
    fFTPSites sites;
    // Each window is paired with the exact caption its title must carry.
    const std::pair<QWidget*, const char*> windows[] = {{&config, "Configuration"}, {&sites, "FTP Site Configuration"}};
    for (const auto& [window, caption] : windows)
        EXPECT_EQ(window->windowTitle(), caption);
}

TEST(AboutPlugIn, LinksShowTheirPageOrAnInstalledLicenceText)
{
    // Only libarchive's licence is placed in the folder, so index 5 finds a file to show and index
    // 6 finds none.
    QTemporaryDir licences;
    ASSERT_TRUE(writeFile(licences.path() + "/libarchive-License.txt", "licence"));
    QStringList shown;
    int bugReports = 0;
    // The first callback records every target shown and the second counts bug reports; the licence
    // folder is passed with a trailing slash.
    fAboutPlugIn window({[&shown](const QString& target) { shown << target; }, [&bugReports] { ++bugReports; }},
                        licences.path() + u'/');
    EXPECT_EQ(window.windowTitle(), "About Plug-Ins");
    const std::pair<int, QString> links[] = {
        {5, licences.path() + "/libarchive-License.txt"},   // installed: shown
        {6, QString()},                                      // not installed: nothing
        {0, "https://www.libarchive.org/"},
        {1, "https://libzip.org/"},
        {3, "https://gitlab.gnome.org/GNOME/gcab"},
    };
    // Each link is fired with a dummy "#"; the shown list must hold exactly the expected target,
    // or stay empty where the target is an empty string.
    for (const auto& [index, target] : links) {
        shown.clear();
        emit label(window, QStringLiteral("lblHome_%1").arg(index))->linkActivated("#");
        EXPECT_EQ(shown, target.isEmpty() ? QStringList() : QStringList({target})) << index;
    }
    // All eight link labels, 0 to 7, must carry text, including those not fired above.
    for (int index = 0; index < 8; ++index)
        EXPECT_FALSE(label(window, QStringLiteral("lblHome_%1").arg(index))->text().isEmpty());
    EXPECT_EQ(label(window, "lblReport")->text(), "Please report any bug of the Plug-Ins to");
    emit label(window, "lblMailTo")->linkActivated("#");
    EXPECT_EQ(bugReports, 1);
}

class AboutFromTheHelpMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The variable is set before the main window is built, so the window sees it when it is
        // constructed.
        qputenv("DUOPANE_NO_WEB_ENGINE", "1");
        // Settings start from defaults, with both panels on the temporary folder; SetUp waits up
        // to 10 seconds until panel 0 reports that folder, so each test begins with a loaded
        // panel.
        AppSettings() = {};
        AppSettings().Folder[0] = AppSettings().Folder[1] = dir.path() + u'/';
        window = std::make_unique<fMain>();
        window->resize(900, 600);
        window->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->GetBrivoBR(0)->SelFolder_URL() == dir.path() + u'/'; }, 10000));
    }
    // Every expectation queued on the scripted prompt must have been consumed by the end of the
    // test.
    void TearDown() override { EXPECT_TRUE(prompt().allAnswered()); }

    QTemporaryDir dir;
    std::unique_ptr<fMain> window;
};

TEST_F(AboutFromTheHelpMenu, PlugInsOpensBesideTheMainWindowAndItsLicenceLinkFillsTheActivePanel)
{
    const QString licence = platform::ProgramDataFolder() + "libzip-License.txt";
    // The test needs the installed libzip licence in the program data folder and skips without it.
    if (!QFileInfo(licence).isFile())
        GTEST_SKIP() << "the build found no libzip copyright file to install";
    // The plug-ins window is looked up as a child of the main window, which is where the menu
    // command creates it.
    window->Command("mnuHelpSub(6)")->trigger();
    auto* about = window->findChild<fAboutPlugIn*>();
    ASSERT_TRUE(about);
    EXPECT_TRUE(about->isVisible());
    EXPECT_FALSE(about->isModal()) << "the main window stays usable";
    // Firing the licence link must make the active panel select the licence file; QFileInfo
    // comparison ignores differences in how the path is spelled.
    emit label(*about, "lblHome_6")->linkActivated("#");
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return QFileInfo(window->GetBrivoBR(window->ActivePanel())->SelFolder_URL()) == QFileInfo(licence);
    }, 10000)) << window->GetBrivoBR(window->ActivePanel())->SelFolder_URL().toStdString();
    QTest::mouseClick(about->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    // After OK the window is deleted, so no child of that type remains.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->findChild<fAboutPlugIn*>(); }, 5000)) << "closed and gone";
}

TEST_F(AboutFromTheHelpMenu, AboutDuopaneIsModalWithItsButtonEnabled)
{
    // The modal About window reaches the scripted prompt; the handler checks its controls and
    // answers 0 without running it.
    prompt().expect(QuestionKind::Modal, "About Duopane", [](const platform::Question& question) {
        auto* about = qobject_cast<QDialog*>(question.window);
        EXPECT_TRUE(about->findChild<QPushButton*>("cmdOK")->isEnabled());
        EXPECT_TRUE(about->findChild<QLabel*>("lblVersion")->text().startsWith("Version "));
        return platform::Answer{0, {}};
    });
    window->Command("mnuHelpSub(5)")->trigger();
}

TEST(AboutDuopane, ItsLinksShowTheHomePageAndStartTheBugReport)
{
    QStringList shown;
    int bugReports = 0;
    prompt().expect(QuestionKind::Modal, "About Duopane", [](const platform::Question& question) {
        auto* about = qobject_cast<QDialog*>(question.window);
        // question.run() blocks in the dialog's own event loop, so the link and OK clicks are
        // queued with a zero timer to fire inside it; the OK click ends run.
        QTimer::singleShot(0, about, [about] {
            emit about->findChild<QLabel*>("lblHome")->linkActivated("#");
            emit about->findChild<QLabel*>("lblMailTo")->linkActivated("#");
            QTest::mouseClick(about->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
        });
        // The answer carries the dialog's own result from run.
        return platform::Answer{question.run(), {}};
    });
    // Shown with no parent, with the same two callbacks: one records targets, the other counts bug
    // reports.
    fAboutDuopn::ShowFromHelp(nullptr, {[&shown](const QString& target) { shown << target; }, [&bugReports] { ++bugReports; }});
    EXPECT_EQ(shown, QStringList({QString::fromLatin1(fAboutDuopn::HomePage)}));
    EXPECT_EQ(bugReports, 1);
    EXPECT_TRUE(prompt().allAnswered());
}

TEST(AboutDuopane, AsTheSplashItsButtonAndLinksAreDisabled)
{
    fAboutDuopn splash;
    // Shown as the splash, the OK button and both links are disabled and lblHome carries the Qt
    // requirement text instead of the home link.
    splash.ShowAsSplash();
    EXPECT_FALSE(splash.findChild<QPushButton*>("cmdOK")->isEnabled());
    EXPECT_FALSE(label(splash, "lblHome")->isEnabled());
    EXPECT_FALSE(label(splash, "lblMailTo")->isEnabled());
    EXPECT_EQ(label(splash, "lblHome")->text(), "Duopane requires Qt 6.2 or higher !!!");
}

} // namespace

namespace {

// What the user sees of the configuration and the about windows; the pictures go to the build folder.
TEST(Screenshots, ConfigurationTabsAndAboutWindows)
{
    // Font, colours and folder options are fixed so each run draws the same pictures.
    qputenv("DUOPANE_NO_WEB_ENGINE", "1");
    AppSettings() = {};
    AppSettings().FontName = QStringLiteral("DejaVu Sans");
    AppSettings().FontSize = 10;
    AppSettings().PanelBackColor = 0x00E0FFFF;
    AppSettings().PanelForeColor = 0x00800000;
    AppSettings().OpenOneClick = 1;
    AppSettings().Underline = 2;
    AppSettings().DisableWebView = 1;
    // Two launcher files go into the private link folder, so the user menu tab has entries to
    // show.
    const QString links = platform::PrivateLinkFolder();
    QDir().mkpath(links);
    writeFile(links + "Text Editor.desktop", "[Desktop Entry]\nType=Application\nName=Text Editor\nExec=true\nIcon=accessories-text-editor\n");
    writeFile(links + "Projects.desktop", "[Desktop Entry]\nType=Application\nName=Projects\nExec=xdg-open /tmp\nIcon=folder\n");
    const QString folder = duopane::test::buildDir() + "/screenshots/";
    QDir().mkpath(folder);

    app::fConfig config({[] {}, [] {}, [] {}});
    config.resize(520, 400);
    config.show();
    const char* tabs[] = {"config-tool.png", "config-panel.png", "config-folder.png", "config-usermenu.png", "config-network.png"};
    // Tabs are taken in order, matching the file names; the user menu tab waits up to 10 seconds
    // for Projects.desktop to appear, since its view fills in after the tab is shown.
    for (int tab = 0; tab < 5; ++tab) {
        config.SetTab(tab);
        if (tab == app::fConfig::UserMenuTab) {
            auto* view = config.findChild<platform::ShellFolderView*>("WebBrowser1");
            EXPECT_TRUE(QTest::qWaitFor([view] { return view->model().rowOfName("Projects.desktop") >= 0; }, 10000));
        }
        // Pending events are processed so the switched tab is laid out and painted before the
        // grab.
        QApplication::processEvents();
        EXPECT_TRUE(config.grab().save(folder + tabs[tab])) << tabs[tab];
    }

    fAboutDuopn about;
    about.show();
    QApplication::processEvents();
    EXPECT_TRUE(about.grab().save(folder + "about-duopane.png"));
    // The plug-ins window gets no callbacks and reads licences from the program data folder.
    fAboutPlugIn plugIns({}, platform::ProgramDataFolder());
    plugIns.show();
    QApplication::processEvents();
    EXPECT_TRUE(plugIns.grab().save(folder + "about-plugins.png"));
}

} // namespace
