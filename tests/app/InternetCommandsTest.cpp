// The main window's Internet commands and mail timer following the network status, the dial-up
// command, and the network drive commands; NetworkManager is a stand-in on a private bus.
#include "app/AppSettings.h"
#include "app/fMain.h"
#include "common/cRegistry.h"
#include "folderbrowser/BrivoFolderBrowser.h"
#include "mail/engine/cMailSettings.h"
#include "platform/browser/ShellFolderView.h"
#include "platform/prompt/SystemMessageBox.h"
#include "tests/support/NetworkManagerStandIn.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitUntil.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using duopane::test::waitUntil;
using duopane::test::NetworkManagerStandIn;
using duopane::test::prompt;
using platform::QuestionKind;

namespace {

const QString noAccount = QStringLiteral("You have no POP3 mail account. Config POP3 mail account now ?");

// Writes one DWORD value into the mail accounts section. Because it uses ASSERT_TRUE, a failed
// write returns from this helper only, not from SetUp, but the test is already marked failed.
void setMailNumber(const QString& name, qint32 value)
{
    cRegistry r;
    r.SectionKey = cMailSettings::AccountsKey;
    r.ValueKey = name;
    r.ValueType = platform::registry::REG_DWORD;
    ASSERT_TRUE(r.SetValue(value));
}

class InternetCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The private bus of nm must be up even in tests that never call nm.start(). Those tests
        // rely on the bus being there while no NetworkManager answers on it.
        ASSERT_TRUE(nm.busRunning());
        // Both environment changes must happen before open(), because the window is only created
        // there.
        qputenv("DUOPANE_NO_WEB_ENGINE", "1");
        oldPath = qgetenv("PATH");
        // PATH holds only the temporary bin folder. The tools that installTool writes are
        // therefore the ones found, and a tool that is not installed, such as gio in
        // NetworkDrivesWithoutGioAreExplained, is not found at all.
        qputenv("PATH", bin.path().toUtf8());
        AppSettings() = {};
        // Both panels point at the same temporary folder, with the trailing slash the panels
        // report folders with.
        AppSettings().Folder[0] = AppSettings().Folder[1] = dir.path() + u'/';
        // Timed mail checks every two minutes.
        setMailNumber("Manual Checking", 0);
        // Manual checking is off and the check time is 2. With the one-minute timer, a check
        // therefore takes two ticks, as TheMailTimerChecksOnlyWhileOnline traces.
        setMailNumber("Check Time", 2);
    }
    void TearDown() override
    {
        // TearDown also runs after a failed assertion, so PATH is always restored for the next
        // test.
        qputenv("PATH", oldPath);
        // Every question scripted with prompt().expect must have been asked by the end of each
        // test.
        EXPECT_TRUE(prompt().allAnswered());
    }

    void goOnline()
    {
        // Sets the state that the "LAN" case below uses and activates the wired profile on an
        // ethernet connection. wired must already hold the path returned by addProfile.
        nm.setNetwork(70, 4, true);
        nm.addActive("802-3-ethernet", 2, wired);
    }
    void goOffline()
    {
        // The active connection is dropped first, then the overall state is lowered to the one the
        // "disconnected" case uses.
        nm.clearActive();
        nm.setNetwork(20, 1, true);
    }
    // Without NetworkManager the machine's own interfaces decide: no state to wait for.
    void open(std::optional<bool> online = std::nullopt)
    {
        window = std::make_unique<fMain>();
        window->resize(900, 500);
        window->show();
        QApplication::processEvents();
        // The commands follow the network once the window has loaded.
        if (online) {
            // Waits until the three Internet commands and tmrCheckMail all agree with the wanted
            // state, so each test starts settled. If qWaitFor times out, the assertion returns
            // from open().
            ASSERT_TRUE(QTest::qWaitFor([&] { return commandsOnline() == *online && window->tmrCheckMail.isActive() == *online; }));
        }
    }
    // Looks a command up by its menu name, for example "mnuInternetSub(2)" for the mail command.
    QAction* command(const char* name) const { return window->Command(QString::fromLatin1(name)); }
    // commandsOnline and commandsOffline are not negations of each other. When the three commands
    // disagree, both return false, which is why the tests check both.
    bool commandsOnline() const
    {
        return command("mnuInternetSub(2)")->isEnabled() && command("mnuInternetSub(3)")->isEnabled()
            && command("mnuInternetSub(6)")->isEnabled();
    }
    bool commandsOffline() const
    {
        return !command("mnuInternetSub(2)")->isEnabled() && !command("mnuInternetSub(3)")->isEnabled()
            && !command("mnuInternetSub(6)")->isEnabled();
    }
    // Emits aboutToShow without showing the menu. The tests use it as the moment the window
    // re-reads the network state.
    void openInternetMenu() { emit window->findChild<QMenu*>("mnuInternet")->aboutToShow(); }
    // Invokes the timeout signal directly, so one minute passes at once, even while the timer is
    // stopped.
    void tick() { QMetaObject::invokeMethod(&window->tmrCheckMail, "timeout"); }

    // A program in the desktop's place: the script's body, with RECORD standing for its call log.
    void installTool(const QString& name, const QString& body)
    {
        const QString path = bin.filePath(name);
        // Every RECORD in the body becomes the path of the call log. For example, "printf ... >>
        // RECORD" appends to bin/calls.
        ASSERT_TRUE(duopane::test::writeFile(path, ("#!/bin/sh\n" + QString(body).replace("RECORD", record())).toUtf8()));
        // The owner-execute bit makes the script runnable when it is found on PATH.
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString record() const { return bin.filePath("calls"); }
    QByteArray calls() const
    {
        QFile f(record());
        // A log that does not exist yet reads as empty, so "no calls so far" compares equal to an
        // empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    NetworkManagerStandIn nm;
    QTemporaryDir dir{QStringLiteral("/var/tmp/duopane-net-XXXXXX")};
    QTemporaryDir bin;
    QByteArray oldPath;
    // Empty until a test calls addProfile; goOnline activates whatever path this holds.
    QString wired;
    std::unique_ptr<fMain> window;
};

TEST_F(InternetCommands, MailAndFtpFollowTheNetworkDialUpIsAlwaysThere)
{
    // From here NetworkManager answers on the bus; tests that skip this call see no
    // NetworkManager.
    ASSERT_TRUE(nm.start());
    wired = nm.addProfile("Wired", "11111111-1111-1111-1111-111111111111", "802-3-ethernet");
    const QString mobile = nm.addProfile("Mobile", "22222222-2222-2222-2222-222222222222", "gsm");
    open(false);
    EXPECT_TRUE(commandsOffline());
    // Dial-up stays enabled while offline.
    EXPECT_TRUE(command("mnuInternetSub(0)")->isEnabled());

    struct Case {
        const char* what;
        unsigned state;
        QString type, profile;
        bool online;
    } cases[] = {{"LAN", 70, "802-3-ethernet", wired, true},
                 {"modem", 70, "gsm", mobile, true},
                 {"modem dialling", 40, "gsm", mobile, false},
                 {"local network only", 50, "802-11-wireless", wired, true},
                 {"disconnected", 20, "", "", false}};
    // Each case rebuilds the state from scratch: no active connection, the case's state, then at
    // most one active connection of the case's type and profile.
    for (const Case& c : cases) {
        nm.clearActive();
        nm.setNetwork(c.state, 1, true);
        if (!c.type.isEmpty())
            nm.addActive(c.type, c.state >= 50 ? 2 : 1, c.profile);
        // The expectations follow straight after the menu opens, with no wait, so the re-read must
        // happen synchronously inside aboutToShow.
        openInternetMenu();
        EXPECT_EQ(commandsOnline(), c.online) << c.what;
        EXPECT_EQ(commandsOffline(), !c.online) << c.what;
        EXPECT_EQ(window->tmrCheckMail.isActive(), c.online) << c.what;
        EXPECT_TRUE(command("mnuInternetSub(0)")->isEnabled()) << c.what;
    }
}

TEST_F(InternetCommands, AToolbarButtonChecksTheNetworkBeforeItRuns)
{
    ASSERT_TRUE(nm.start());
    wired = nm.addProfile("Wired", "11111111-1111-1111-1111-111111111111", "802-3-ethernet");
    goOnline();
    open(true);
    goOffline();
    // The toolbar button tBarInt shows for the mail command.
    auto* button = qobject_cast<QToolButton*>(window->findChild<QToolBar*>("tBarInt")->widgetForAction(command("mnuInternetSub(2)")));
    ASSERT_TRUE(button);
    // The network went offline without the window being told, since no menu was opened. The click
    // itself must find that out, as the next two checks show.
    QTest::mouseClick(button, Qt::LeftButton);   // no mail check: the scripted prompt would see its question
    EXPECT_FALSE(command("mnuInternetSub(2)")->isEnabled());
    EXPECT_FALSE(window->tmrCheckMail.isActive());
}

TEST_F(InternetCommands, TheMailTimerChecksOnlyWhileOnline)
{
    ASSERT_TRUE(nm.start());
    wired = nm.addProfile("Wired", "11111111-1111-1111-1111-111111111111", "802-3-ethernet");
    goOnline();
    open(true);
    // One-minute interval; with a check time of 2, a check runs on every second tick.
    EXPECT_EQ(window->tmrCheckMail.interval(), 60000);
    tick();                                            // one minute of two: nothing yet
    // The question is registered only after the first tick, so a check on that tick would have
    // been an unexpected question. It is answered with 1.
    prompt().expect(QuestionKind::MessageBox, noAccount, 1);
    tick();                                            // the check runs
    EXPECT_TRUE(prompt().allAnswered());

    goOffline();
    // The menu is opened so the window re-reads the state before the timer is checked.
    openInternetMenu();
    EXPECT_FALSE(window->tmrCheckMail.isActive());
    tick();
    // No question is scripted, so a mail check on these ticks would fail TearDown.
    tick();                                            // the minutes are up, but offline: no check
    EXPECT_TRUE(commandsOffline());
}

TEST_F(InternetCommands, DialUpWithoutNetworkManagerSaysRemoteAccessIsMissing)
{
    // nm.start() is never called, so NetworkManager is absent.
    open();
    prompt().expect(QuestionKind::SystemMessageBox, "NetworkManager is not running !!!", platform::IDOK);
    command("mnuInternetSub(0)")->trigger();
    EXPECT_EQ(prompt().asked().constLast().style, platform::MB_OK | platform::MB_ICONINFORMATION);
}

TEST_F(InternetCommands, AConnectionMadeInTheDialUpWindowEnablesTheInternetCommands)
{
    ASSERT_TRUE(nm.start());
    wired = nm.addProfile("Wired", "11111111-1111-1111-1111-111111111111", "802-3-ethernet");
    open(false);
    // The zero-delay timer fires once question.run() enters the dialog's event loop, so the list
    // check and the Connect click happen inside the modal run. The Wired profile is expected to be
    // preselected.
    prompt().expect(QuestionKind::Modal, "Dial-Up Networking Accounts", [](const platform::Question& question) {
        auto* dialog = qobject_cast<QDialog*>(question.window);
        QTimer::singleShot(0, dialog, [dialog] {
            EXPECT_EQ(dialog->findChild<QListWidget*>("lstDUN")->currentItem()->text(), "Wired");
            QTest::mouseClick(dialog->findChild<QPushButton*>("cmdConnect"), Qt::LeftButton);
        });
        return platform::Answer{question.run(), {}};
    });
    command("mnuInternetSub(0)")->trigger();
    // Connect activated exactly the profile with this uuid, once.
    EXPECT_EQ(nm.activated(), QStringList({"11111111-1111-1111-1111-111111111111"}));
    // No menu is opened: a connection made in the dialog enables the commands and starts the timer
    // without further prompting.
    EXPECT_TRUE(commandsOnline());
    EXPECT_TRUE(window->tmrCheckMail.isActive());
}

TEST_F(InternetCommands, NetworkDrivesWithoutGioAreExplained)
{
    open();
    // gio is not in the bin folder, which is all of PATH, so this explanation is shown instead of
    // a prompt for an address.
    prompt().expect(QuestionKind::SystemMessageBox, "through the desktop's gio tool, which is not installed", platform::IDOK);
    command("mnuCmdNetDrive(0)")->trigger();
}

TEST_F(InternetCommands, ConnectNetworkDriveMountsTheTypedAddress)
{
    installTool("gio", "printf '%s\\n' \"$@\" >> RECORD\n"
                       "[ \"$3\" = smb://server/share ] || { echo \"gio: $3: Location is not mountable\" >&2; exit 2; }\n");
    open();
    // The typed answer has spaces on both sides, but the log shows the bare address, so it is
    // trimmed before "gio mount --" runs.
    prompt().expect(QuestionKind::InputBox, "Address of the network folder", 1, "  smb://server/share ");
    command("mnuCmdNetDrive(0)")->trigger();
    // Polled with waitUntil instead of read once, since the log may still be written after trigger
    // returns.
    EXPECT_TRUE(waitUntil([&] { return calls() == "mount\n--\nsmb://server/share\n"; })) << calls().toStdString();

    prompt().expect(QuestionKind::InputBox, "Address of the network folder", 1, "ftp://elsewhere/");
    // The error joins the address with gio's stderr text.
    prompt().expect(QuestionKind::SystemMessageBox, "ftp://elsewhere/ could not be connected:\ngio: ftp://elsewhere/: Location is not mountable",
                    platform::IDOK);
    command("mnuCmdNetDrive(0)")->trigger();
    ASSERT_TRUE(waitUntil([] { return prompt().allAnswered(); }));
    EXPECT_EQ(prompt().asked().constLast().title, "Connect Network Drive");

    // Answering 2 with no text runs no mount. The log still holds exactly the two mount calls from
    // the earlier attempts, the failing one included.
    prompt().expect(QuestionKind::InputBox, "Address of the network folder", 2, QString());
    command("mnuCmdNetDrive(0)")->trigger();
    EXPECT_EQ(calls().count("mount\n"), 2);
}

TEST_F(InternetCommands, DisconnectNetworkDriveUnmountsTheChosenShare)
{
    // The listing call is "gio mount -l", so $2 is -l there. It prints two mounts; every other
    // call is only logged.
    installTool("gio", "if [ \"$2\" = -l ]; then\n"
                       "  echo 'Mount(0): share on server -> smb://server/share/'\n"
                       "  echo 'Mount(1): Ann on host -> sftp://ann@host/'\n"
                       "else printf '%s\\n' \"$@\" >> RECORD; fi\n");
    open();
    QStringList offered;
    prompt().expect(QuestionKind::Modal, "Disconnect Network Drive", [&](const platform::Question& question) {
        auto* dialog = qobject_cast<QDialog*>(question.window);
        QTimer::singleShot(0, dialog, [&, dialog] {
            auto* list = dialog->findChild<QListWidget*>("lstDrives");
            for (int i = 0; i < list->count(); ++i)
                offered.append(list->item(i)->text());
            // The second row is the sftp mount.
            list->setCurrentRow(1);
            QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
        });
        return platform::Answer{question.run(), {}};
    });
    command("mnuCmdNetDrive(1)")->trigger();
    ASSERT_TRUE(waitUntil([] { return prompt().allAnswered(); }));
    // Guards mid() against a short list; the list may also hold more than these two entries.
    ASSERT_GE(offered.size(), 2);
    // Each entry is the mount's name, two spaces, then its address in parentheses.
    EXPECT_EQ(offered.mid(0, 2), QStringList({"share on server  (smb://server/share/)", "Ann on host  (sftp://ann@host/)"}));
    // Unmounting runs "gio mount -u --" with the chosen address.
    EXPECT_TRUE(waitUntil([&] { return calls() == "mount\n-u\n--\nsftp://ann@host/\n"; })) << calls().toStdString();
}

} // namespace
