// The configuration dialog driven like a user: its controls, the folder options, the font and
// colour sample, OK and Cancel through the main window, the tool buttons and the user menu tab.
#include "app/AppSettings.h"
#include "app/fConfig.h"
#include "app/fMain.h"
#include "app/fNewLauncher.h"
#include "app/mSettings.h"
#include "common/cRegistry.h"
#include "folderbrowser/BrivoFolderBrowser.h"
#include "platform/browser/ShellFolderView.h"
#include "platform/core/SystemFolders.h"
#include "platform/launch/ApplicationEntry.h"
#include "platform/launch/KeyFile.h"
#include "platform/prompt/SystemMessageBox.h"
#include "platform/registry/Registry.h"
#include "tests/support/NetworkManagerStandIn.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestEnvironment.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHostInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using duopane::test::prompt;
using duopane::test::writeFile;
using platform::QuestionKind;

namespace {

// Finds a child by object name, cast to T; a missing control records a failure with its name and
// returns null.
template <typename T = QWidget>
T* control(QWidget& window, const char* name)
{
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(found) << "no control " << name;
    return found;
}

// A failed ASSERT here returns only from click, so the calling test carries on after the recorded
// failure.
void click(QWidget& window, const char* name)
{
    QAbstractButton* button = control<QAbstractButton>(window, name);
    ASSERT_TRUE(button);
    ASSERT_TRUE(button->isEnabled()) << name << " is disabled";
    QTest::mouseClick(button, Qt::LeftButton);
}

// The next modal window with this title gets `steps` once it shows; the steps must close it.
void answerModal(const QString& title, std::function<void(QDialog&)> steps)
{
    // The dialog runs inside question.run(), so the steps are posted with a zero timer to execute
    // in its event loop; run returns once the steps close it, and its result becomes the answer.
    prompt().expect(QuestionKind::Modal, title, [steps](const platform::Question& question) {
        auto* dialog = qobject_cast<QDialog*>(question.window);
        EXPECT_TRUE(dialog);
        QTimer::singleShot(0, dialog, [dialog, steps] { steps(*dialog); });
        return platform::Answer{question.run(), {}};
    });
}

class ConfigDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Baseline: white background, black text, single-click on, underline option 3 and
        // DisableWebView 1, with both panels on the temporary folder.
        qputenv("DUOPANE_NO_WEB_ENGINE", "1");
        AppSettings() = {};
        AppSettingsRecord& s = AppSettings();
        s.FontName = QStringLiteral("DejaVu Sans");
        s.FontSize = 9;
        s.PanelBackColor = 0xFFFFFF;
        s.PanelForeColor = 0;
        s.OpenOneClick = 1;
        s.Underline = 3;
        s.DisableWebView = 1;
        s.Folder[0] = s.Folder[1] = dir.path() + u'/';
        // The link folder is emptied and recreated, so each test starts with no launchers in the
        // user menu.
        links = platform::PrivateLinkFolder();
        QDir(links).removeRecursively();
        QDir().mkpath(links);
    }
    void TearDown() override { EXPECT_TRUE(prompt().allAnswered()); }

    void openMain()
    {
        window = std::make_unique<fMain>();
        window->resize(900, 600);
        window->show();
        // Waits up to 10 seconds until panel 0 has loaded the temporary folder.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->GetBrivoBR(0)->SelFolder_URL() == dir.path() + u'/'; }, 10000));
    }
    QStringList userMenuCaptions() const
    {
        QStringList captions;
        for (const QAction* action : window->UserMenu()->actions())
            captions << action->text();
        return captions;
    }

    duopane::test::NetworkManagerStandIn nm;   // before anything opens the system bus
    QTemporaryDir dir;
    QString links;
    std::unique_ptr<fMain> window;
};

// Each button is checked by object name against its exact caption, mnemonic markers included.
TEST_F(ConfigDialogTest, EveryControlHasItsCaption)
{
    app::fConfig config({});
    EXPECT_EQ(config.windowTitle(), "Configuration");
    const std::pair<const char*, const char*> captions[] = {
        {"cmdConfigOther_0", "Archiver (ZIP/RAR/ARJ/LHA/CAB/TAR/ACE)"},
        {"cmdConfigOther_1", "Dial-up Networking"},
        {"cmdConfigOther_2", "POP3/SPAM Mails"},
        {"cmdConfigOther_3", "FTP"},
        {"cmdColor", "Background &Color"},
        {"cmdFont", "&Font"},
        {"chkDisableWebView", "Disable Web content in folders"},
        {"chkOpenOneClick", "Single-click to open an item (double-click if not selected)"},
        {"optUnderline_1", "No underline to Icon title"},
        {"optUnderline_2", "Underline to pointed icon title"},
        {"optUnderline_3", "Underline to all icon titles"},
        {"cmdHelpFolder", "&Help"},
        {"cmdCreateShortcut", "C&reate"},
        {"cmdHelpUser", "&Help"},
        {"cmdOK", "&Ok"},
        {"cmdCancel", "&Cancel"},
    };
    for (const auto& [name, caption] : captions) {
        QAbstractButton* button = control<QAbstractButton>(config, name);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->text(), caption) << name;
    }
    auto* tabs = control<QTabWidget>(config, "SSTab1");
    ASSERT_TRUE(tabs);
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    EXPECT_EQ(titles, QStringList({"Tool", "Panel", "Folder", "User Menu", "Network"}));
    // The dialog opens on its first tab and is not marked changed until OK.
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(control<QLineEdit>(config, "txtColorFont")->text(), "Testing color and font");
    EXPECT_EQ(control<QWidget>(config, "cmdFont")->toolTip(), "\"Arial/Comic Sans MS/Tahoma/MS Sans Serif\" recommended");
    EXPECT_TRUE(control<QWidget>(config, "WebBrowser1"));
    EXPECT_TRUE(control<QPlainTextEdit>(config, "txtNetStatus")->isReadOnly());
    EXPECT_FALSE(config.IsChanged());
}

TEST_F(ConfigDialogTest, ClearingSingleClickGreysTheUnderlineOptionsAndStoresNoUnderline)
{
    using namespace platform::registry;
    // The shell's folder options are seeded in the registry layer and read back, so the dialog
    // starts with single-click on and underline option 3.
    cRegistry reg;
    const QString explorer = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\";
    mSettings::WriteValue(reg, HKEY_CURRENT_USER, explorer, "ShellState", REG_BINARY, QByteArray("\x24\0\0\0\0\0\0\0", 8));
    mSettings::WriteValue(reg, HKEY_CURRENT_USER, explorer, "IconUnderline", REG_BINARY, QByteArray("\x03", 1));
    mSettings::ReadFolderOptions();
    app::fConfig config({});
    config.show();
    auto* oneClick = control<QCheckBox>(config, "chkOpenOneClick");
    EXPECT_TRUE(oneClick->isChecked());
    EXPECT_TRUE(control<QRadioButton>(config, "optUnderline_3")->isChecked());
    config.SetTab(app::fConfig::FolderTab);
    // Clearing single-click disables all three underline options and selects option 1.
    QTest::mouseClick(oneClick, Qt::LeftButton);
    for (const char* name : {"optUnderline_1", "optUnderline_2", "optUnderline_3"})
        EXPECT_FALSE(control<QRadioButton>(config, name)->isEnabled()) << name;
    EXPECT_TRUE(control<QRadioButton>(config, "optUnderline_1")->isChecked());
    // DisableWebView starts at 1, so the box is ticked; this click clears it and 0 is stored.
    QTest::mouseClick(control<QCheckBox>(config, "chkDisableWebView"), Qt::LeftButton);

    // OK stores the settings and marks the dialog changed, and the folder options are written back
    // to the registry.
    click(config, "cmdOK");
    EXPECT_TRUE(config.IsChanged());
    EXPECT_EQ(AppSettings().OpenOneClick, 0);
    EXPECT_EQ(AppSettings().Underline, 1);
    EXPECT_EQ(AppSettings().DisableWebView, 0);
    // and the shell's folder options follow at once
    const QByteArray shellState = mSettings::ReadValue(reg, HKEY_CURRENT_USER, explorer, "ShellState", REG_BINARY, {}).toByteArray();
    ASSERT_EQ(shellState.size(), 8);
    EXPECT_EQ(shellState[4] & 0x20, 0x20) << "double click opens";
    EXPECT_EQ(shellState[5] & 0x20, 0x20) << "web view on";
    EXPECT_EQ(mSettings::ReadValue(reg, HKEY_CURRENT_USER, explorer, "IconUnderline", REG_BINARY, {}).toByteArray(),
              QByteArray("\x01", 1));

    // Ticking it again gives the options back.
    app::fConfig again({});
    again.show();
    QTest::mouseClick(control<QCheckBox>(again, "chkOpenOneClick"), Qt::LeftButton);
    for (const char* name : {"optUnderline_1", "optUnderline_2", "optUnderline_3"})
        EXPECT_TRUE(control<QRadioButton>(again, name)->isEnabled()) << name;
}

TEST_F(ConfigDialogTest, APickedFontSizeIsStoredToTheNearestWholePointHalvesToEven)
{
    // Each pair is a picked size and the whole size stored: 10.5 gives 10 and 11.5 gives 12,
    // halves going to the even neighbour, while 12.4 gives 12 and 12.6 gives 13.
    const std::pair<double, int> sizes[] = {{10.5, 10}, {11.5, 12}, {12.0, 12}, {12.4, 12}, {12.6, 13}, {7.5, 8}};
    for (const auto& [picked, stored] : sizes) {
        AppSettings().FontName = QStringLiteral("DejaVu Sans");
        app::fConfig config({});
        config.show();
        QFont font(QStringLiteral("DejaVu Serif"));
        font.setPointSizeF(picked);
        font.setBold(true);
        // The picker gets the current font in details["font"], its family taken from the settings;
        // it answers 1 with a bold serif font.
        prompt().expect(QuestionKind::PickFont, "", [font](const platform::Question& question) {
            EXPECT_EQ(question.details.value("font").value<QFont>().family(), "DejaVu Sans");
            return platform::Answer{1, font};
        });
        click(config, "cmdFont");
        // The sample takes the whole picked font, bold included, not just its family and size.
        EXPECT_TRUE(control<QLineEdit>(config, "txtColorFont")->font().bold()) << "the sample shows the whole font";
        click(config, "cmdOK");
        EXPECT_EQ(AppSettings().FontSize, stored) << picked;
        // The picked family replaces the one in the settings.
        EXPECT_EQ(AppSettings().FontName, "DejaVu Serif");
    }
}

TEST_F(ConfigDialogTest, PickersChangeTheSampleAndACancelledPickerLeavesIt)
{
    struct Case {
        int colourChoice;
        int fontChoice;
        qint32 back;
        qint32 fore;
    };
    // Choice 1 answers with a value; choice 2 answers with none and must leave the settings as
    // they were.
    const Case cases[] = {
        {1, 1, 0x00FF8040, 0x000000FF},   // both picked: background, and the text colour with the font
        {2, 2, 0xFFFFFF, 0},              // both cancelled: nothing changes
    };
    for (const Case& c : cases) {
        AppSettings().PanelBackColor = 0xFFFFFF;
        AppSettings().PanelForeColor = 0;
        AppSettings().FontSize = 9;
        app::fConfig config({});
        config.show();
        prompt().expect(QuestionKind::PickColour, "", [c](const platform::Question& question) {
            // The colour picker starts from the sample's current background, 0xFFFFFF.
            EXPECT_EQ(question.details.value("colour").toUInt(), 0xFFFFFFu) << "starts at the sample's background";
            return platform::Answer{c.colourChoice, c.colourChoice == 1 ? QVariant(0x00FF8040u) : QVariant()};
        });
        click(config, "cmdColor");
        prompt().expect(QuestionKind::PickFont, "", [c](const platform::Question&) {
            // The font answer is a map holding both a font and a colour; the colour becomes
            // PanelForeColor.
            const QVariantMap picked{{"font", QFont(QStringLiteral("DejaVu Sans"), 11)}, {"colour", 0x000000FFu}};
            return platform::Answer{c.fontChoice, c.fontChoice == 1 ? QVariant(picked) : QVariant()};
        });
        click(config, "cmdFont");
        click(config, "cmdOK");
        EXPECT_EQ(AppSettings().PanelBackColor, c.back);
        EXPECT_EQ(AppSettings().PanelForeColor, c.fore);
        EXPECT_EQ(AppSettings().FontSize, c.fontChoice == 1 ? 11 : 9);
    }
}

TEST_F(ConfigDialogTest, OkThroughTheMainWindowRepaintsThePanelsAndCancelChangesNothingButTheUserMenu)
{
    openMain();
    // The background is read from the Base colour of panel 0's item view palette.
    auto panelBackground = [&] {
        return window->GetBrivoBR(0)->folderView()->itemView()->palette().color(QPalette::Base);
    };
    ASSERT_EQ(panelBackground(), QColor(Qt::white));

    // Cancel: the colour picked stays in the dialog, the launcher made meanwhile reaches the menu.
    ASSERT_TRUE(writeFile(links + "Notes.desktop", "[Desktop Entry]\nType=Application\nName=Notes\nExec=true\n"));
    answerModal("Configuration", [](QDialog& config) {
        // The picker answers 1 with 0x000000FF; after OK below, the stored value is 0x0000FF and
        // the panel turns red.
        prompt().expect(QuestionKind::PickColour, "", 1, 0x000000FFu);
        click(config, "cmdColor");
        click(config, "cmdCancel");
    });
    // trigger returns only after the modal dialog has been closed by the queued steps.
    window->Command("mnuViewConfig")->trigger();
    EXPECT_EQ(AppSettings().PanelBackColor, 0xFFFFFF);
    EXPECT_EQ(panelBackground(), QColor(Qt::white));
    EXPECT_EQ(userMenuCaptions(), QStringList({"Notes"}));

    answerModal("Configuration", [](QDialog& config) {
        prompt().expect(QuestionKind::PickColour, "", 1, 0x000000FFu);
        click(config, "cmdColor");
        click(config, "cmdOK");
    });
    window->Command("mnuViewConfig")->trigger();
    EXPECT_EQ(AppSettings().PanelBackColor, 0x0000FF);
    EXPECT_EQ(panelBackground(), QColor(Qt::red));
}

TEST_F(ConfigDialogTest, ToolButtonsOpenTheMailAndFtpSettingsWindows)
{
    openMain();
    // Each button is paired with the class name of the modal window it must open, read from that
    // window's metaobject.
    const std::pair<const char*, const char*> tools[] = {{"cmdConfigOther_2", "fConfig"}, {"cmdConfigOther_3", "fFTPSites"}};
    for (const auto& [button, windowClass] : tools) {
        QString opened;
        // The init capture copies the binding into the lambda.
        answerModal("Configuration", [&, button = button](QDialog& config) {
            prompt().expect(QuestionKind::Modal, "", [&opened](const platform::Question& question) {
                opened = QString::fromLatin1(question.window->metaObject()->className());
                return platform::Answer{0, {}};
            });
            click(config, button);
            click(config, "cmdCancel");
        });
        // ShowConfig opens the dialog directly on the tool tab, where these buttons are.
        window->ShowConfig(app::fConfig::ToolTab);
        EXPECT_EQ(opened, windowClass) << button;
    }
}

TEST_F(ConfigDialogTest, TheArchiverButtonCallsWhatTheMainWindowGaveIt)
{
    app::fConfig without({});
    // Without callbacks the archiver button is disabled; given the first of the three, one click
    // calls it once.
    EXPECT_FALSE(control<QWidget>(without, "cmdConfigOther_0")->isEnabled());
    int calls = 0;
    app::fConfig with({[&calls] { ++calls; }, {}, {}});
    with.show();
    click(with, "cmdConfigOther_0");
    EXPECT_EQ(calls, 1);
}

TEST_F(ConfigDialogTest, HelpButtonsExplainInFourAndThreeLines)
{
    // Each entry holds a tab, its help button and the lines the message box must show, joined with
    // CRLF and ending with one.
    const std::tuple<int, const char*, QStringList> helps[] = {
        {app::fConfig::FolderTab, "cmdHelpFolder",
         {"1. Please disable WEB CONTENT IN FOLDERS. It is slowing down the navigation of folders.",
          "2. The changed FOLDER OPTIONS will be recovered when Duopane is closing.",
          "3. Duopane is following its FOLDER OPTIONS to show or hide files/folders/file extensions.",
          "4. REFRESH Duopane by right-button Context Menu and/or CHANGE folder if the setting is not properly reflected."}},
        {app::fConfig::UserMenuTab, "cmdHelpUser",
         {"1. Create shortcut of your application or folder.", "2. Then, customize it by using right-button Context Menu.",
          "3. The shortcut is stored in the directory \"" + platform::PrivateLinkFolder() + "\" and will be shown in User Menu."}},
    };
    for (const auto& [tab, button, lines] : helps) {
        app::fConfig config({});
        config.show();
        config.SetTab(tab);
        prompt().expect(QuestionKind::SystemMessageBox, "1. ", 1);
        click(config, button);
        ASSERT_FALSE(prompt().asked().isEmpty());
        const platform::Question& box = prompt().asked().last();
        EXPECT_EQ(box.text, lines.join("\r\n") + "\r\n");
        EXPECT_EQ(box.style, 0x40u) << "information icon";
    }
}

TEST_F(ConfigDialogTest, CreateMakesALauncherThatTheViewAndTheUserMenuShow)
{
    openMain();
    // The empty user menu holds a single disabled entry.
    EXPECT_TRUE(window->UserMenu()->actions().value(0) && !window->UserMenu()->actions().value(0)->isEnabled());
    // The empty user menu's button opens the dialog on its user menu tab.
    answerModal("Configuration", [](QDialog& config) {
        EXPECT_EQ(control<QTabWidget>(config, "SSTab1")->currentIndex(), app::fConfig::UserMenuTab);
        // The Create Shortcut expectation is queued before its button is clicked; OK in it writes
        // "My Editor.desktop" into the link folder.
        answerModal("Create Shortcut", [](QDialog& create) {
            QTest::keyClicks(control<QLineEdit>(create, "txtName"), "My Editor");
            QTest::keyClicks(control<QLineEdit>(create, "txtTarget"), "true --version");
            click(create, "cmdOK");
        });
        click(config, "cmdCreateShortcut");
        auto* view = control<platform::ShellFolderView>(config, "WebBrowser1");
        // The view picks up the new launcher within 10 seconds.
        EXPECT_TRUE(QTest::qWaitFor([view] { return view->model().rowOfName("My Editor.desktop") >= 0; }, 10000));
        click(config, "cmdCancel");
    });
    // The launcher stays after Cancel; its Exec line reads back split into the program and its
    // argument.
    window->Command("UserMenu")->trigger();
    EXPECT_EQ(userMenuCaptions(), QStringList({"My Editor"}));
    const platform::ApplicationEntry entry = platform::ApplicationEntry::read(links + "My Editor.desktop");
    EXPECT_EQ(entry.name, "My Editor");
    EXPECT_EQ(entry.exec, QStringList({"true", "--version"}));
    EXPECT_TRUE(entry.usable());
    // The user menu popup is closed so it does not stay open after the test.
    window->UserMenu()->close();
}

TEST_F(ConfigDialogTest, AFolderLauncherOpensThatFolderWhateverItsName)
{
    // The second folder name holds quotes, a dollar sign, backticks, a backslash and a percent
    // sign, which the Exec key of desktop entries treats specially; the entry must still read back
    // as xdg-open with the exact path.
    const QString folders[] = {dir.path() + "/plain", dir.path() + "/with \"quotes\" $HOME `x` back\\slash 100%"};
    for (const QString& folder : folders) {
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = dir.path() + "/entry.desktop";
        // A line break in the name comes back as a space, so the Name key stays on one line.
        ASSERT_TRUE(writeFile(file, fNewLauncher::EntryText("Folder\nname", folder)));
        const platform::KeyFile keys = platform::KeyFile::read(file);
        EXPECT_EQ(keys.value("Desktop Entry", "Name"), "Folder name") << "no line break reaches the file";
        EXPECT_EQ(platform::ApplicationEntry::read(file).exec, QStringList({"xdg-open", folder}));
    }
}

} // namespace

namespace {

TEST_F(ConfigDialogTest, TheNetworkTabIsWrittenAfreshAtEveryVisit)
{
    // The proxy variable is cleared so the first visit reports no proxy.
    qunsetenv("http_proxy");
    app::fConfig config({});
    config.show();
    auto* text = control<QPlainTextEdit>(config, "txtNetStatus");
    // The network text stays empty until the network tab is visited.
    EXPECT_TRUE(text->toPlainText().isEmpty());
    config.SetTab(app::fConfig::NetworkTab);
    const QStringList first = text->toPlainText().split(u'\n');
    ASSERT_GE(first.size(), 9);
    EXPECT_TRUE(first[0].startsWith("IP address = ")) << first[0].toStdString();
    EXPECT_EQ(first[1], "Host name = " + QHostInfo::localHostName());
    EXPECT_EQ(first[4], "Connection via Proxy = False");

    // The proxy the environment names now shows on the next visit.
    qputenv("http_proxy", "http://127.0.0.1:3128/");
    // Leaving the tab keeps the old text; only returning to it rewrites the text from the current
    // environment.
    config.SetTab(app::fConfig::ToolTab);
    EXPECT_EQ(text->toPlainText().split(u'\n').value(4), "Connection via Proxy = False") << "only a visit rewrites it";
    config.SetTab(app::fConfig::NetworkTab);
    EXPECT_EQ(text->toPlainText().split(u'\n').value(4), "Connection via Proxy = True");
    qunsetenv("http_proxy");
}

TEST_F(ConfigDialogTest, DialUpShowsTheAccountsWithoutConnectOrSaysRemoteAccessIsMissing)
{
    app::fConfig config({});
    config.show();
    prompt().expect(QuestionKind::SystemMessageBox, "NetworkManager is not running !!!", 1);
    click(config, "cmdConfigOther_1");
    ASSERT_TRUE(prompt().allAnswered());

    ASSERT_TRUE(nm.start());
    bool connectShown = true;
    QString opened;
    prompt().expect(QuestionKind::Modal, "", [&](const platform::Question& question) {
        opened = QString::fromLatin1(question.window->metaObject()->className());
        auto* accounts = qobject_cast<QWidget*>(question.window);
        connectShown = !accounts->findChild<QWidget*>("cmdConnect")->isHidden();
        return platform::Answer{0, {}};
    });
    click(config, "cmdConfigOther_1");
    EXPECT_EQ(opened, "fDUN");
    EXPECT_FALSE(connectShown);
}

} // namespace

namespace {

TEST_F(ConfigDialogTest, AnEmptyUserMenuOpensTheConfigurationOnItsUserMenuTab)
{
    openMain();
    // The empty user menu is opened in two ways: the toolbar command and a popup of the menu
    // itself.
    const std::pair<const char*, std::function<void(fMain&)>> ways[] = {
        {"the toolbar button", [](fMain& w) { w.Command("UserMenu")->trigger(); }},
        {"the menu title", [](fMain& w) { w.UserMenu()->popup(w.mapToGlobal(QPoint(10, 10))); }},
    };
    for (const auto& [way, open] : ways) {
        int tab = -1;
        answerModal("Configuration", [&tab](QDialog& config) {
            tab = control<QTabWidget>(config, "SSTab1")->currentIndex();
            click(config, "cmdCancel");
        });
        open(*window);
        // The dialog opens after open returns, so the test waits for the prompt to be answered and
        // then for the menu to close.
        EXPECT_TRUE(QTest::qWaitFor([] { return prompt().allAnswered(); }, 10000)) << way;
        EXPECT_EQ(tab, app::fConfig::UserMenuTab) << way;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->UserMenu()->isVisible(); }, 5000)) << way;
    }
}

} // namespace

namespace {

// The dialog opens centred over the main window, at the size it is laid out with.
TEST_F(ConfigDialogTest, OpensCentredOverTheMainWindow)
{
    // The main window is moved away from the origin so centring is checked at a new position;
    // within 8 pixels of Manhattan distance counts as centred.
    openMain();
    window->move(40, 30);
    QRect shown;
    QSize wanted;
    answerModal("Configuration", [&](QDialog& config) {
        shown = config.frameGeometry();
        wanted = config.sizeHint();
        click(config, "cmdCancel");
    });
    window->Command("mnuViewConfig")->trigger();
    const QPoint offset = shown.center() - window->frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 8) << "centre " << shown.center().x() << "," << shown.center().y() << " over "
                                           << window->frameGeometry().center().x() << "," << window->frameGeometry().center().y();
    // expandedTo equals the shown size only if the shown size is at least the size hint in both
    // width and height.
    EXPECT_EQ(shown.size(), wanted.expandedTo(shown.size()));
}

// Run as root, the dialog offers to make its choices the defaults of new users; they go to the
// machine's hive and this user's settings stay as they were.
TEST_F(ConfigDialogTest, TheAdministratorSavesTheDefaultsForNewUsers)
{
    // Writing the machine's defaults needs root, so the test stops without it.
    ASSERT_TRUE(platform::registry::CanWriteMachineDefaults()) << "the tests run as root";
    openMain();
    answerModal("Configuration", [](QDialog& config) {
        prompt().expect(QuestionKind::PickColour, "", 1, 0x00C0FFFFu);
        click(config, "cmdColor");
        // The defaults button asks for confirmation, answered IDOK; Cancel then discards the
        // colour for this user.
        prompt().expect(QuestionKind::SystemMessageBox, "now the defaults for new users", platform::IDOK);
        click(config, "cmdMachineDefaults");
        click(config, "cmdCancel");
    });
    window->Command("mnuViewConfig")->trigger();
    // This user's settings keep the white background despite the colour picked.
    EXPECT_EQ(AppSettings().PanelBackColor, 0xFFFFFF);
    // The machine hive's Config section holds the picked background.
    cRegistry machine;
    machine.ClassKey = platform::registry::HKEY_LOCAL_MACHINE;
    machine.SectionKey = QString::fromLatin1(mSettings::RootKey) + "Config";
    machine.ValueKey = "PanelBackColor";
    machine.ValueType = platform::registry::REG_DWORD;
    EXPECT_EQ(machine.Value().toInt(), 0x00C0FFFF);
    // The Panels section has no FolderL value, so the Default given is what comes back: panel
    // folders are not among the defaults saved.
    machine.SectionKey = QString::fromLatin1(mSettings::RootKey) + "Panels";
    machine.ValueKey = "FolderL";
    machine.ValueType = platform::registry::REG_SZ;
    machine.Default = QStringLiteral("<missing>");
    EXPECT_EQ(machine.Value().toString(), "<missing>");
}

} // namespace
