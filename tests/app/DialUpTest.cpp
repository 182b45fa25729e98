// The network status text and flags, the host name and address, and the dial-up accounts window
// driven like a user, all against a NetworkManager stand-in on a private bus.
#include "app/fDUN.h"
#include "app/mDialUpNet.h"
#include "app/mIpAddress.h"
#include "platform/prompt/SystemMessageBox.h"
#include "tests/support/NetworkManagerStandIn.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitUntil.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkInterface>
#include <QPushButton>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using duopane::test::NetworkManagerStandIn;
using duopane::test::prompt;
using platform::QuestionKind;

namespace {

// Builds the expected report: seven lines with fixed labels in a fixed order, each ending in CRLF.
// The multi-argument arg fills %1 to %7 in one pass, so a value is never substituted a second
// time.
QString statusText(const char* lan, const char* modem, const char* proxy, const char* ras, const char* busy,
                   const char* configured, const char* offline)
{
    return QStringLiteral("Connection via LAN = %1\r\nConnection via Modem = %2\r\nConnection via Proxy = %3\r\n"
                          "NetworkManager Running = %4\r\nModem Busy = %5\r\nConfigured Network Connection = %6\r\n"
                          "Offline Connection = %7\r\n")
        .arg(lan, modem, proxy, ras, busy, configured, offline);
}

// Each test gets its own nm, a temporary folder that serves as the whole PATH, and a window that
// exists only after open().
class DialUp : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Only the bus must be up at this point. A test has NetworkManager on it only after
        // calling nm.start(), so tests that never call it see none running.
        ASSERT_TRUE(nm.busRunning());
        // Only what the test puts there: no connection editor of the machine's.
        oldPath = qgetenv("PATH");
        // With PATH set to the empty temporary folder, an nm-connection-editor is found only after
        // installEditor writes one. TearDown puts the old value back.
        qputenv("PATH", bin.path().toUtf8());
        // Proxy variables are cleared, so the proxy line reads False unless a test sets one
        // itself.
        for (const char* name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
            qunsetenv(name);
    }
    void TearDown() override
    {
        qputenv("PATH", oldPath);
        // Every prompt a test expected must have been asked. A dialog the code never opened fails
        // the test here.
        EXPECT_TRUE(prompt().allAnswered());
    }

    // A connection editor in the desktop's place that records how it was called and, like a
    // window the user has open, stays for a while.
    void installEditor()
    {
        // The script appends each of its arguments, one per line, to editorRecord, then execs a
        // 30-second sleep with standard streams detached. The Property test's 20000 ms limit
        // relies on that sleep lasting longer.
        ASSERT_TRUE(duopane::test::writeFile(bin.filePath("nm-connection-editor"),
                                             QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\n"
                                                            "exec /bin/sleep 30 </dev/null >/dev/null 2>&1\n")
                                                 .arg(editorRecord())
                                                 .toUtf8()));
        // The owner execute bit is what lets a PATH lookup run the script.
        QFile(bin.filePath("nm-connection-editor")).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString editorRecord() const { return bin.filePath("editor-calls"); }
    QByteArray editorCalls() const
    {
        QFile f(editorRecord());
        // No record file means the editor never ran, which reads as empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    void open()
    {
        // Replacing the pointer destroys any earlier window, so open() can be called again within
        // one test.
        window = std::make_unique<fDUN>();
        window->show();
    }
    QListWidget* list() const { return window->findChild<QListWidget*>("lstDUN"); }
    QPushButton* button(const char* name) const { return window->findChild<QPushButton*>(name); }
    QStringList entries() const
    {
        QStringList names;
        for (int i = 0; i < list()->count(); ++i)
            names.append(list()->item(i)->text());
        return names;
    }
    // After a Ctrl+click an item can be current without being selected, so only an item that is
    // both current and selected counts. Otherwise this returns an empty string.
    QString selected() const { return list()->currentItem() && list()->currentItem()->isSelected() ? list()->currentItem()->text() : QString(); }
    // Which of New, Delete, Rename, Property, Connect, Close are enabled.
    QList<bool> enabled() const
    {
        QList<bool> states;
        // The order matches the list in the comment above, which the expected QList<bool> values
        // follow.
        for (const char* name : {"cmdDUN_0", "cmdDUN_1", "cmdDUN_2", "cmdDUN_3", "cmdConnect", "cmdClose"})
            states.append(button(name)->isEnabled());
        return states;
    }
    void choose(const QString& name)
    {
        const QList<QListWidgetItem*> found = list()->findItems(name, Qt::MatchExactly);
        // Exactly one entry must carry the name, or the test stops here and shows the name.
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        list()->setCurrentItem(found.first());
        // Making the item current and then clicking its centre lets selection signals fire as for
        // a user. A plain click on the current item keeps it selected.
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualItemRect(found.first()).center());
    }
    QString profileType(const QString& id)
    {
        // Reads the profiles through platform::net::ListProfiles, as the window itself does,
        // rather than asking nm. It returns an empty string when no p.id equals the argument; the
        // tests pass connection names.
        for (const platform::net::ConnectionProfile& p : platform::net::ListProfiles())
            if (p.id == id)
                return p.type;
        return {};
    }

    NetworkManagerStandIn nm;
    QTemporaryDir bin;
    QByteArray oldPath;
    std::unique_ptr<fDUN> window;
};

const QString office = QStringLiteral("Office");
// A name with both kinds of quotes and non-ASCII letters, so the tests check it passes through
// delete, rename and the list unaltered.
const QString quoted = QStringLiteral("Büro \"Nord\" 'Ост'");

TEST_F(DialUp, TheStatusTextHasSevenLinesForEveryState)
{
    ASSERT_TRUE(nm.start());
    // addProfile returns the value that addActive links an active connection to: wired for the
    // ethernet profile, mobile for the gsm one.
    const QString wired = nm.addProfile(office, "11111111-1111-1111-1111-111111111111", "802-3-ethernet");
    const QString mobile = nm.addProfile("Mobile", "22222222-2222-2222-2222-222222222222", "gsm");
    struct Case {
        const char* what;
        unsigned state;
        bool enabled;
        QList<std::pair<QString, unsigned>> active;   // type, state
        QString text;
        bool online, lan, modem, busy;
    } cases[] = {
        {"offline", 20, true, {}, statusText("False", "False", "False", "True", "False", "True", "False"), false, false, false, false},
        {"LAN", 70, true, {{"802-3-ethernet", 2}}, statusText("True", "False", "False", "True", "False", "True", "False"), true, true, false, false},
        {"modem", 70, true, {{"gsm", 2}}, statusText("False", "True", "False", "True", "False", "True", "False"), true, false, true, false},
        {"modem dialling", 40, true, {{"gsm", 1}}, statusText("False", "False", "False", "True", "True", "True", "False"), false, false, false, true},
        {"networking off", 10, false, {}, statusText("False", "False", "False", "True", "False", "True", "True"), false, false, false, false},
    };
    for (const Case& c : cases) {
        // Rows with state 70 (LAN, modem) get 4 as the second argument and the others get 1. The
        // third argument is false only in "networking off", the one row whose Offline Connection
        // line reads True.
        nm.setNetwork(c.state, c.state >= 70 ? 4 : 1, c.enabled);
        // Clears the active connections so none carries over from the previous row.
        nm.clearActive();
        for (const auto& [type, state] : c.active)
            nm.addActive(type, state, type == "gsm" ? mobile : wired);
        const QString text = mDialUpNet::ReadNetworkStatus();
        EXPECT_EQ(text, c.text) << c.what;
        // The line count stays seven whatever the state.
        EXPECT_EQ(text.count("\r\n"), 7) << c.what;
        EXPECT_EQ(mDialUpNet::Online(), c.online) << c.what;
        EXPECT_EQ(mDialUpNet::Lan(), c.lan) << c.what;
        EXPECT_EQ(mDialUpNet::Modem(), c.modem) << c.what;
        EXPECT_EQ(mDialUpNet::ModemBusy(), c.busy) << c.what;
        EXPECT_TRUE(mDialUpNet::RasInstalled()) << c.what;
    }
    // SetUp cleared every proxy variable, so only this read sees a proxy, and the proxy line alone
    // changes.
    qputenv("https_proxy", "http://proxy.example:3128");
    EXPECT_TRUE(mDialUpNet::ReadNetworkStatus().contains("Connection via Proxy = True\r\n"));
}

TEST_F(DialUp, WithoutNetworkManagerRemoteAccessIsNotInstalled)
{
    // nm.start() is never called, so no NetworkManager is on the bus.
    const QString text = mDialUpNet::ReadNetworkStatus();
    EXPECT_EQ(text.count("\r\n"), 7);
    // Checks the two fixed lines together with their neighbours; the rest depends on the machine's
    // interfaces.
    EXPECT_TRUE(text.contains("\r\nNetworkManager Running = False\r\nModem Busy = False\r\n"));
    EXPECT_FALSE(mDialUpNet::RasInstalled());
    EXPECT_FALSE(mDialUpNet::ModemBusy());
    // Online and LAN then come from the kernel's interfaces, and agree.
    EXPECT_EQ(mDialUpNet::Online(), mDialUpNet::Lan() || mDialUpNet::Modem());
}

TEST_F(DialUp, HostNameAndAddressComeFromTheSystem)
{
    // The host name must equal what Qt reports for the machine.
    EXPECT_EQ(mIpAddress::HostName(), QSysInfo::machineHostName());
    const QHostAddress address(mIpAddress::IpAddress());
    // Whatever the machine, the address must parse as IPv4.
    ASSERT_EQ(address.protocol(), QAbstractSocket::IPv4Protocol);
    bool otherThanLoopback = false;
    for (const QNetworkInterface& i : QNetworkInterface::allInterfaces())
        for (const QNetworkAddressEntry& e : i.addressEntries())
            otherThanLoopback |= i.flags().testFlag(QNetworkInterface::IsUp) && e.ip().protocol() == QAbstractSocket::IPv4Protocol && !e.ip().isLoopback();
    // A loopback address is expected exactly when no interface that is up has a non-loopback IPv4
    // address.
    EXPECT_EQ(address.isLoopback(), !otherThanLoopback) << address.toString().toStdString();
}

TEST_F(DialUp, TheWindowShowsItsControls)
{
    open();
    EXPECT_EQ(window->windowTitle(), "Dial-Up Networking Accounts");
    EXPECT_EQ(window->findChild<QLabel*>("lblDUN")->text(), "DUN Entries:");
    const std::pair<const char*, const char*> captions[] = {{"cmdDUN_0", "&New"}, {"cmdDUN_1", "&Delete"}, {"cmdDUN_2", "&Rename"},
                                                            {"cmdDUN_3", "&Property"}, {"cmdConnect", "Co&nnect"}, {"cmdClose", "&Close"}};
    for (const auto& [name, caption] : captions)
        EXPECT_EQ(button(name)->text(), caption);
    // The title bar close button is not requested; the window is meant to be closed from its own
    // buttons.
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(list()->isSortingEnabled());
}

TEST_F(DialUp, WithoutNetworkManagerOnlyNewAndCloseAreEnabled)
{
    open();
    EXPECT_TRUE(entries().isEmpty());
    // With an empty list, only New and Close can be used.
    EXPECT_EQ(enabled(), QList<bool>({true, false, false, false, false, true}));
    // Clicking New without NetworkManager shows this message, answered with OK, and adds no entry.
    prompt().expect(QuestionKind::SystemMessageBox, "NetworkManager is not running", platform::IDOK);
    QTest::mouseClick(button("cmdDUN_0"), Qt::LeftButton);
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(DialUp, TheListIsSortedWithTheFirstEntrySelected)
{
    ASSERT_TRUE(nm.start());
    nm.addProfile("zeta", "11111111-1111-1111-1111-111111111111", "802-3-ethernet");
    nm.addProfile(quoted, "22222222-2222-2222-2222-222222222222", "gsm");
    nm.addProfile("alpha", "33333333-3333-3333-3333-333333333333", "802-11-wireless");
    // A loopback profile is not listed, so three of the four profiles appear.
    nm.addProfile("lo", "44444444-4444-4444-4444-444444444444", "loopback");
    open();
    // Letter case aside, as a sorted list box sorts.
    EXPECT_EQ(entries(), QStringList({"alpha", quoted, "zeta"}));
    EXPECT_EQ(selected(), "alpha");
    // With an entry selected, all six buttons are enabled.
    EXPECT_EQ(enabled(), QList<bool>({true, true, true, true, true, true}));
    // A Ctrl+click that leaves nothing selected takes the buttons away again.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::ControlModifier, list()->visualItemRect(list()->item(0)).center());
    EXPECT_EQ(selected(), QString());
    EXPECT_EQ(enabled(), QList<bool>({true, false, false, false, false, true}));
    // Selecting an entry again brings the buttons back.
    choose("zeta");
    EXPECT_EQ(enabled(), QList<bool>({true, true, true, true, true, true}));
}

TEST_F(DialUp, DeleteAsksFirstAndTheFirstEntryIsSelectedAfterwards)
{
    ASSERT_TRUE(nm.start());
    nm.addProfile(office, "11111111-1111-1111-1111-111111111111", "802-3-ethernet");
    nm.addProfile(quoted, "22222222-2222-2222-2222-222222222222", "gsm");
    open();
    choose(quoted);
    // Answering No leaves the entry. The sort puts the quoted name, starting with B, before
    // Office.
    prompt().expect(QuestionKind::SystemMessageBox, "Are You sure, You want to delete '" + quoted + "' Entry ?", platform::IDNO);
    QTest::mouseClick(button("cmdDUN_1"), Qt::LeftButton);
    EXPECT_EQ(entries(), QStringList({quoted, office}));
    EXPECT_EQ(selected(), quoted);
    const platform::Question asked = prompt().asked().constLast();
    EXPECT_EQ(asked.title, "Dialup");
    // The question uses the error icon with Yes and No buttons.
    EXPECT_EQ(asked.style, platform::MB_ICONERROR | platform::MB_YESNO);

    choose(office);
    prompt().expect(QuestionKind::SystemMessageBox, "Are You sure, You want to delete 'Office' Entry ?", platform::IDYES);
    QTest::mouseClick(button("cmdDUN_1"), Qt::LeftButton);
    EXPECT_EQ(entries(), QStringList({quoted}));
    EXPECT_EQ(selected(), quoted);
    // After Yes, the profile is also gone from what ListProfiles returns.
    EXPECT_EQ(profileType(office), QString());
}

TEST_F(DialUp, RenameTakesOnlyAValidNewName)
{
    ASSERT_TRUE(nm.start());
    nm.addProfile(office, "11111111-1111-1111-1111-111111111111", "802-3-ethernet");
    nm.addProfile("Home", "22222222-2222-2222-2222-222222222222", "802-11-wireless");
    open();
    struct Case {
        int choice;
        QString answer;
        QStringList after;
    } cases[] = {
        {2, "Cancelled", {"Home", office}},
        {1, "", {"Home", office}},
        {1, "home", {"Home", office}},         // another entry's name
        {1, ".dot", {"Home", office}},
        {1, quoted, {quoted, "Home"}},
    };
    // The loop stops once the rename succeeds, since Office can no longer be chosen after that.
    for (const Case& c : cases) {
        choose(office);
        prompt().expect(QuestionKind::InputBox, "Type new name of dial-up connection: Office", c.choice, c.answer);
        QTest::mouseClick(button("cmdDUN_2"), Qt::LeftButton);
        EXPECT_EQ(prompt().asked().constLast().title, "Rename Dial-up Account");
        EXPECT_EQ(entries(), c.after) << c.answer.toStdString();
        // The first entry is selected after every attempt, whether or not the name changed.
        EXPECT_EQ(selected(), c.after.first()) << "the first entry is selected after a rename";
        if (c.after.contains(quoted))
            break;
    }
    // A rename keeps the profile's type: the old Office is still ethernet.
    EXPECT_EQ(profileType(quoted), "802-3-ethernet");
}

TEST_F(DialUp, PropertyOpensTheDesktopsEditorOrSaysItIsMissing)
{
    ASSERT_TRUE(nm.start());
    nm.addProfile(office, "11111111-1111-1111-1111-111111111111", "802-3-ethernet");
    open();
    // With no editor on PATH, Property shows this message and runs nothing.
    prompt().expect(QuestionKind::SystemMessageBox, "install nm-connection-editor to change the settings of 'Office'", platform::IDOK);
    QTest::mouseClick(button("cmdDUN_3"), Qt::LeftButton);
    EXPECT_TRUE(editorCalls().isEmpty());

    installEditor();
    // The editor is a window of its own: ours goes on at once and does not wait for it to close.
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(button("cmdDUN_3"), Qt::LeftButton);
    // Property passes --edit= with the selected profile's id; once the editor exists, New passes
    // --create instead of opening the New Connection dialog.
    EXPECT_TRUE(duopane::test::waitUntil([&] { return editorCalls() == "--edit=11111111-1111-1111-1111-111111111111\n"; }))
        << editorCalls().toStdString();
    QTest::mouseClick(button("cmdDUN_0"), Qt::LeftButton);
    EXPECT_TRUE(duopane::test::waitUntil(
        [&] { return editorCalls() == "--edit=11111111-1111-1111-1111-111111111111\n--create\n"; }))
        << editorCalls().toStdString();
    EXPECT_LT(clock.elapsed(), 20000) << "waited for the editor to close";
    // Opening the editor leaves the selection where it was.
    EXPECT_EQ(selected(), office);
}

TEST_F(DialUp, NewAsksNameAndKindWithoutAnEditor)
{
    ASSERT_TRUE(nm.start());
    nm.addProfile(office, "11111111-1111-1111-1111-111111111111", "802-3-ethernet");
    open();
    // Starts as true, so the check fails if the callback never runs.
    bool okForTakenName = true;
    prompt().expect(QuestionKind::Modal, "New Connection", [&](const platform::Question& question) {
        auto* dialog = qobject_cast<QDialog*>(question.window);
        // The singleShot runs only once question.run() is turning the dialog's own event loop, so
        // the keys reach a shown dialog.
        QTimer::singleShot(0, dialog, [&, dialog] {
            auto* name = dialog->findChild<QLineEdit*>("txtName");
            auto* ok = dialog->findChild<QPushButton*>("cmdOK");
            // "office" differs from the existing Office only in case, and OK must be disabled for
            // it.
            QTest::keyClicks(name, "office");
            okForTakenName = ok->isEnabled();
            name->clear();
            QTest::keyClicks(name, "Mobil \"Ünterwegs\"");
            // Index 2 of cmbKind gives a gsm profile, as the check further down shows.
            dialog->findChild<QComboBox*>("cmbKind")->setCurrentIndex(2);
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        // The dialog's real run result is passed on as the answer.
        return platform::Answer{question.run(), {}};
    });
    QTest::mouseClick(button("cmdDUN_0"), Qt::LeftButton);
    EXPECT_FALSE(okForTakenName);
    EXPECT_EQ(entries(), QStringList({"Mobil \"Ünterwegs\"", office}));
    EXPECT_EQ(selected(), "Mobil \"Ünterwegs\"");
    EXPECT_EQ(profileType("Mobil \"Ünterwegs\""), "gsm");

    // Answering 0 closes the dialog, and no profile is created.
    prompt().expect(QuestionKind::Modal, "New Connection", 0);    // closed: nothing is made
    QTest::mouseClick(button("cmdDUN_0"), Qt::LeftButton);
    EXPECT_EQ(entries().size(), 2);
}

TEST_F(DialUp, ConnectDialsTheEntryAndClosesTheWindow)
{
    ASSERT_TRUE(nm.start());
    nm.addProfile(office, "11111111-1111-1111-1111-111111111111", "802-3-ethernet");
    nm.addProfile("Mobile", "22222222-2222-2222-2222-222222222222", "gsm");
    open();
    choose("Mobile");
    QTest::mouseClick(button("cmdConnect"), Qt::LeftButton);
    // Connect hides the window at once; the Accepted result can come later, so it is polled.
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(duopane::test::waitUntil([&] { return window->result() == QDialog::Accepted; }));
    // Only the chosen entry's id was activated.
    EXPECT_EQ(nm.activated(), QStringList({"22222222-2222-2222-2222-222222222222"}));
    // The status is read again before the flags are checked.
    mDialUpNet::ReadNetworkStatus();
    EXPECT_TRUE(mDialUpNet::Online());
    EXPECT_TRUE(mDialUpNet::Modem());
}

TEST_F(DialUp, AFailedConnectionIsWarnedAbout)
{
    ASSERT_TRUE(nm.start());
    nm.addProfile(office, "11111111-1111-1111-1111-111111111111", "802-3-ethernet");
    nm.addProfile("Mobile", "22222222-2222-2222-2222-222222222222", "gsm");
    // Each outcome gets a fresh window and must show the same warning.
    for (const char* outcome : {"fail", "refuse"}) {
        nm.setOutcome("22222222-2222-2222-2222-222222222222", outcome);
        open();
        choose("Mobile");
        prompt().expect(QuestionKind::SystemMessageBox, "DUN is cancelled by user or failed. If it does not work, check configuration.",
                        platform::IDOK);
        QTest::mouseClick(button("cmdConnect"), Qt::LeftButton);
        // The warning comes after the click returns, so the test waits until it has been answered.
        ASSERT_TRUE(duopane::test::waitUntil([] { return prompt().allAnswered(); })) << outcome;
        EXPECT_EQ(prompt().asked().constLast().style, platform::MB_OK | platform::MB_ICONWARNING);
        // The window is hidden even when dialing fails.
        EXPECT_FALSE(window->isVisible()) << outcome;
    }
}

TEST_F(DialUp, CloseClosesWithoutTouchingAnything)
{
    ASSERT_TRUE(nm.start());
    nm.addProfile(office, "11111111-1111-1111-1111-111111111111", "802-3-ethernet");
    open();
    QTest::mouseClick(button("cmdClose"), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    // Close gives Rejected; nothing is activated and the profile keeps its type.
    EXPECT_EQ(window->result(), QDialog::Rejected);
    EXPECT_TRUE(nm.activated().isEmpty());
    EXPECT_EQ(profileType(office), "802-3-ethernet");
}

TEST_F(DialUp, NetworkManagerStoppingEmptiesTheOpenWindow)
{
    ASSERT_TRUE(nm.start());
    nm.addProfile(office, "11111111-1111-1111-1111-111111111111", "802-3-ethernet");
    open();
    ASSERT_EQ(entries(), QStringList({office}));
    ASSERT_TRUE(nm.stop());
    // The open window empties by itself once NetworkManager stops, without any click.
    EXPECT_TRUE(QTest::qWaitFor([&] { return entries().isEmpty(); }));
    EXPECT_EQ(enabled(), QList<bool>({true, false, false, false, false, true}));
    // Started again (with an empty table of its own), the window follows.
    ASSERT_TRUE(nm.start());
    nm.addProfile(quoted, "22222222-2222-2222-2222-222222222222", "gsm");
    // New is clicked and its dialog answered with 0 before the list is checked. Nothing is
    // created, so the one entry is the profile added after the restart.
    prompt().expect(QuestionKind::Modal, "New Connection", 0);
    QTest::mouseClick(button("cmdDUN_0"), Qt::LeftButton);
    EXPECT_EQ(entries(), QStringList({quoted}));
    EXPECT_EQ(enabled(), QList<bool>({true, true, true, true, true, true}));
}

TEST_F(DialUp, TheConfigurationDialogShowsItWithoutConnect)
{
    ASSERT_TRUE(nm.start());
    bool connectShown = true;
    // Show runs the window as a modal prompt under this title. The callback records whether
    // Connect is visible, then clicks Close to end the run.
    prompt().expect(QuestionKind::Modal, "Dial-Up Networking Accounts", [&](const platform::Question& question) {
        auto* dialog = qobject_cast<QDialog*>(question.window);
        QTimer::singleShot(0, dialog, [&, dialog] {
            connectShown = dialog->findChild<QPushButton*>("cmdConnect")->isVisible();
            QTest::mouseClick(dialog->findChild<QPushButton*>("cmdClose"), Qt::LeftButton);
        });
        return platform::Answer{question.run(), {}};
    });
    // Returns only after Close ends the modal run, by which time connectShown has been set.
    fDUN::Show(nullptr, false);
    EXPECT_FALSE(connectShown);
}

TEST_F(DialUp, Screenshot)
{
    ASSERT_TRUE(nm.start());
    nm.addProfile("Wired connection 1", "11111111-1111-1111-1111-111111111111", "802-3-ethernet");
    nm.addProfile("Home Wi-Fi", "22222222-2222-2222-2222-222222222222", "802-11-wireless");
    nm.addProfile("Mobile broadband (LTE)", "33333333-3333-3333-3333-333333333333", "gsm");
    nm.addProfile(quoted, "44444444-4444-4444-4444-444444444444", "802-3-ethernet");
    nm.addProfile("Phone via Bluetooth", "55555555-5555-5555-5555-555555555555", "bluetooth");
    open();
    choose("Home Wi-Fi");
    // Handles pending events so the selection is painted before grab.
    QApplication::processEvents();
    // The screenshot goes into the build folder, which is created if missing.
    QDir().mkpath(duopane::test::buildDir() + "/screenshots");
    EXPECT_TRUE(window->grab().save(duopane::test::buildDir() + "/screenshots/dialup.png"));
}

} // namespace
