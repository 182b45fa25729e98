/*
 * Runs the application's start-up and shutdown through mStartup::Start, with the scripted prompt
 * answering the first-run questions, and checks what is left behind: the registry hive file
 * written on close, an emptied temporary folder, the installed file-operation progress factory and
 * the imported launchers. It also checks what happens when a quit arrives in the middle of
 * start-up. Each test queues its expected questions before calling Start. startAndClose resets
 * AppSettings, starts, finds the visible main window, closes it and then runs pending events.
 * userHive reads and parses the HKEY_CURRENT_USER hive text that the shutdown wrote.
 */
#include "app/AppSettings.h"
#include "app/fMain.h"
#include "app/mStartup.h"
#include "platform/registry/HiveText.h"
#include "platform/registry/Registry.h"
#include "platform/shell/FileOpProgress.h"
#include "tests/support/ScriptedPrompt.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using duopane::test::prompt;
using platform::QuestionKind;

namespace {

// Returns the first top-level fMain that is visible, or nullptr if there is none. A window that
// was only hidden is skipped, and the quit tests use the nullptr result to see that the main
// window went away.
fMain* mainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<fMain*>(w); window && window->isVisible())
            return window;
    return nullptr;
}

void startAndClose()
{
    // Assigning a default-constructed object resets the in-memory settings, so each start begins
    // from the same state. The hive on disk is not touched here.
    AppSettings() = {};
    mStartup::Start();
    fMain* window = mainWindow();
    // In a void helper, ASSERT_TRUE returns from the helper only. The calling test goes on and
    // reports the failure.
    ASSERT_TRUE(window);
    window->close();
    // Delivers the events posted by the close, so whatever shutdown queued has run before the
    // caller looks at the disk.
    QCoreApplication::processEvents();
}

platform::registry::HiveData userHive()
{
    QFile file(platform::registry::hivePath(platform::registry::HKEY_CURRENT_USER));
    // EXPECT is used instead of ASSERT because gtest's ASSERT macros only work in functions
    // returning void. If the open fails, readAll yields empty data.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const auto parsed = platform::registry::parseHiveText(file.readAll(), "HKEY_CURRENT_USER");
    EXPECT_EQ(parsed.damagedLine, 0);
    return parsed.data;
}

} // namespace

TEST(Startup, FirstRunAsksOnceAndShutdownStoresEverySetting)
{
    // The last argument picks the answer: 0 for the configuration dialog, and 1 for the version
    // question, the "&No" of the buttons checked below.
    prompt().expect(QuestionKind::Modal, "Configuration", 0);
    prompt().expect(QuestionKind::MessageBox, "Check latest version of Duopane ?", 1);
    startAndClose();
    EXPECT_TRUE(prompt().allAnswered());
    // at(1) is the second question asked, the version check. Its first two buttons must be Yes and
    // No, in that order.
    EXPECT_EQ(prompt().asked().at(1).buttons.mid(0, 2), QStringList({"&Yes", "&No"}));
    EXPECT_EQ(prompt().asked().at(1).title, "Duopane");

    const auto hive = userHive();
    const QString root = "SOFTWARE\\Duopane 1.7";
    const auto* version = hive.value(root, "Version");
    ASSERT_TRUE(version);
    // The stored value carries its terminating NUL, so the expected text has '\0' appended.
    EXPECT_EQ(version->data, QByteArray("Version 1.7.0.4") + '\0');
    // Only the presence of each named value under its subkey is checked, not its contents.
    const QMap<QString, QStringList> layout = {
        {"Config", {"PanelForeColor", "PanelBackColor", "FontName", "FontSize", "DisableWebView", "OpenOneClick", "Underline"}},
        {"Panels", {"StyleL", "StyleR", "FolderL", "FolderR"}},
        {"Windows", {"SplitFactor", "WindowState", "Left", "Top", "Width", "Height"}},
    };
    for (auto it = layout.cbegin(); it != layout.cend(); ++it)
        for (const QString& name : it.value())
            EXPECT_TRUE(hive.value(root + "\\" + it.key(), name)) << qPrintable(it.key() + "\\" + name);

    // clear forgets the first run's questions, so asked() holds only what the second start asks.
    // With nothing queued, that must be nothing at all.
    prompt().clear();
    startAndClose();
    EXPECT_TRUE(prompt().asked().isEmpty()) << "a second start is not a first run";
}

TEST(Startup, StartWithoutCleanShutdownIsAFirstRunAgain)
{
    prompt().expect(QuestionKind::Modal, "Configuration", 0);
    prompt().expect(QuestionKind::MessageBox, "Check latest version", 1);
    AppSettings() = {};
    mStartup::Start();
    fMain* first = mainWindow();
    ASSERT_TRUE(first);
    // The window is hidden and destroyed without being closed, so no shutdown saving runs. The
    // next start therefore finds no stored settings and asks both questions again.
    first->hide(); // the process "dies": nothing is saved
    first->deleteLater();

    prompt().expect(QuestionKind::Modal, "Configuration", 0);
    prompt().expect(QuestionKind::MessageBox, "Check latest version", 1);
    startAndClose();
    EXPECT_TRUE(prompt().allAnswered());
}

TEST(Startup, ShutdownEmptiesTheTemporaryFolderWithoutFollowingLinks)
{
    prompt().expect(QuestionKind::Modal, "Configuration", 0);
    prompt().expect(QuestionKind::MessageBox, "Check latest version", 1);
    AppSettings() = {};
    mStartup::Start();
    // The folder is joined to "sub/deeper" with no separator, so TempFolder's result must end in
    // one.
    const QString temp = mStartup::TempFolder();
    const QString outside = QDir::tempPath() + "/outside-keep";
    QDir().mkpath(outside);
    QFile keep(outside + "/precious.txt");
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("keep me");
    keep.close();
    QDir().mkpath(temp + "sub/deeper");
    // A name containing a space and a newline checks that emptying the folder copes with unusual
    // file names.
    QFile scratch(temp + "sub/deeper/scratch name\nwith newline");
    ASSERT_TRUE(scratch.open(QIODevice::WriteOnly));
    scratch.close();
    // The link inside the temp folder points at the outside folder. Emptying must remove the link
    // itself and leave precious.txt alone.
    ASSERT_TRUE(QFile::link(outside, temp + "link-out"));

    mainWindow()->close();
    QCoreApplication::processEvents();
    // The temp folder itself must survive, but with no entries left, hidden and system ones
    // included.
    EXPECT_TRUE(QDir(temp).exists());
    EXPECT_TRUE(QDir(temp).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_TRUE(QFile::exists(outside + "/precious.txt"));
}

TEST(Startup, FileOperationsGetTheShellsWindows)
{
    // Clearing the factory first makes makeProgress return null, so a non-null result later can
    // only come from start-up.
    platform::FileOpUi::setProgressFactory({});
    ASSERT_FALSE(platform::FileOpUi::makeProgress());
    prompt().expect(QuestionKind::Modal, "Configuration", 0);
    prompt().expect(QuestionKind::MessageBox, "Check latest version", 1);
    startAndClose();
    EXPECT_TRUE(platform::FileOpUi::makeProgress()) << "the progress window of every later operation";
}

TEST(Startup, FirstRunImportsDesktopAndMenuLaunchers)
{
    const QString desktop = QDir::homePath() + "/Desktop";
    const QString menu = qEnvironmentVariable("XDG_DATA_HOME") + "/applications";
    for (const QString& folder : {desktop, menu}) {
        QDir().mkpath(folder);
        // One launcher per folder, with different names so each import can be checked. The menu
        // one has a space in its name.
        QFile launcher(folder + (folder == menu ? "/menu entry.desktop" : "/editor.desktop"));
        ASSERT_TRUE(launcher.open(QIODevice::WriteOnly));
        launcher.write("[Desktop Entry]\nType=Application\nName=Editor\nExec=true\n");
    }
    // A file that is not a .desktop launcher, which must not be imported (checked below).
    QFile other(desktop + "/notes.txt");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();

    prompt().expect(QuestionKind::Modal, "Configuration", 0);
    prompt().expect(QuestionKind::MessageBox, "Check latest version", 1);
    startAndClose();
    EXPECT_TRUE(QFile::exists(mStartup::LinkFolder() + "editor.desktop"));
    EXPECT_TRUE(QFile::exists(mStartup::LinkFolder() + "menu entry.desktop"));
    EXPECT_FALSE(QFile::exists(mStartup::LinkFolder() + "notes.txt"));
}

TEST(Startup, AQuitWhileStartingClosesEverythingWithoutACrash)
{
    AppSettings() = {};
    prompt().expect(QuestionKind::Modal, "Configur", 0);
    prompt().expect(QuestionKind::MessageBox, "Check latest version", 1);
    // As a SIGTERM does: every window closes once the main window shows. Start-up runs no events
    // of its own, so the quit is heard when the event loop runs after it.
    QTimer quit;
    // The timer polls until the main window exists, then closes every window and stops itself, so
    // the quit happens only once.
    QObject::connect(&quit, &QTimer::timeout, [&quit] {
        if (mainWindow()) {
            QApplication::closeAllWindows();
            quit.stop();
        }
    });
    quit.start(0);
    mStartup::Start();
    QCoreApplication::processEvents();
    // After the quit, no visible main window may remain.
    EXPECT_EQ(mainWindow(), nullptr);
    // Drops any queued expectation left unanswered, so this test does not require the version
    // question to be asked.
    prompt().clear();
}

TEST(Startup, AQuitDuringTheFirstRunsDialogAsksNothingMore)
{
    AppSettings() = {};
    // As a SIGTERM does while the configuration dialog is open; a question after it would hold
    // the program in its own loop with the quit already spent.
    prompt().expect(QuestionKind::Modal, "Configuration", [](const platform::Question&) {
        QApplication::closeAllWindows();
        return platform::Answer{};
    });
    mStartup::Start();
    QCoreApplication::processEvents();
    EXPECT_TRUE(prompt().allAnswered());
    // Exactly one question was asked: nothing follows the configuration dialog once the quit has
    // happened.
    EXPECT_EQ(prompt().asked().size(), 1);
    EXPECT_EQ(mainWindow(), nullptr);
}
