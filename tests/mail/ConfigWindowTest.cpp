// The settings window and the login window, driven through their controls.
#include "mail/engine/cMailSettings.h"
#include "mail/fConfig.h"
#include "mail/fPop3Site.h"

#include "common/mmEncrypt.h"
#include "platform/prompt/SystemMessageBox.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestEnvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using platform::QuestionKind;
using duopane::test::prompt;

namespace {

// Finds the named child of type T, records a test failure that names any missing control, and
// returns whatever findChild gave.
template <typename T>
T* control(QWidget& w, const char* name)
{
    T* found = w.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

TEST(ConfigWindow, HasEveryNamedControlAndOpensOnTheAskedTab)
{
    cMailSettings settings;
    // SpamTab opens the window on the tab at index 2, which the check below expects.
    fConfig w(settings, fConfig::SpamTab);
    EXPECT_EQ(w.windowTitle().toStdString(), "POP3 Mail Configuration");
    for (const char* name : {"lstPop3Account", "cmdPOP3_0", "cmdPOP3_1", "txtPop3Account_0", "txtPop3Account_4",
                             "chkSavePassword", "chkPop3ManualCheck", "txtPOP3DownLines", "txtPOP3CheckTime",
                             "txtPOP3WaitTime", "txtPOP3SoundFile", "cmdPop3Sound_0", "cmdPop3Sound_1",
                             "txtDefEmailClient", "cmdDefEmailClient_2", "lstSpamSender", "cmdSpamSender_2",
                             "lstSpamSubject", "cmdSpamSubject_0", "cmdOk", "cmdCancel", "cmdHelp"})
        EXPECT_NE(w.findChild<QWidget*>(name), nullptr) << name;
    EXPECT_EQ(control<QTabWidget>(w, "tabConfig")->currentIndex(), 2);
    // The account fields stay disabled while the account list is empty.
    EXPECT_FALSE(control<QLineEdit>(w, "txtPop3Account_0")->isEnabled()); // no account yet
    // A fresh settings object has manual checking on, so the interval box is disabled; unchecking
    // the box enables it at once.
    EXPECT_FALSE(control<QLineEdit>(w, "txtPOP3CheckTime")->isEnabled()); // manual checking is on
    control<QCheckBox>(w, "chkPop3ManualCheck")->setChecked(false);
    EXPECT_TRUE(control<QLineEdit>(w, "txtPOP3CheckTime")->isEnabled());
}

TEST(ConfigWindow, OkStoresANewAccountWithItsPasswordScrambled)
{
    cMailSettings settings;
    // Loaded before the window opens so it starts from the stored state; a second cMailSettings
    // reads the store again later to prove OK saved it.
    settings.Load();
    fConfig w(settings);
    // cmdPOP3_0 adds an account, and the window names it "New1".
    control<QPushButton>(w, "cmdPOP3_0")->click();
    EXPECT_EQ(control<QLineEdit>(w, "txtPop3Account_0")->text().toStdString(), "New1");
    // The padded name is expected back trimmed as "Home".
    control<QLineEdit>(w, "txtPop3Account_0")->setText(" Home ");
    control<QLineEdit>(w, "txtPop3Account_1")->setText("pop.home.example");
    control<QLineEdit>(w, "txtPop3Account_2")->setText("joe");
    control<QLineEdit>(w, "txtPop3Account_3")->setText("pässword");
    control<QLineEdit>(w, "txtPop3Account_4")->setText("abc");
    control<QCheckBox>(w, "chkSavePassword")->setChecked(true);
    // Only the leading number of "45 seconds" is expected to be kept, giving a WaitTime of 45.
    control<QLineEdit>(w, "txtPOP3WaitTime")->setText("45 seconds");
    control<QPushButton>(w, "cmdOk")->click();
    EXPECT_FALSE(w.Canceled());

    cMailSettings reread;
    reread.Load();
    ASSERT_EQ(reread.AccountCount(), 1);
    const MailAccount a = reread.Account(1);
    EXPECT_EQ(a.Name, "Home");
    // Not a number: the port of the account's security, SSL/TLS for a new account.
    EXPECT_EQ(a.Port, "995");
    EXPECT_EQ(a.SecurityKind(), Pop3Security::SslTls);
    // The stored password is scrambled; unscrambling gives back the typed text, non-ASCII letters
    // included.
    EXPECT_EQ(mmEncrypt::UnscramblePassword(a.Password), "pässword");
    EXPECT_EQ(reread.WaitTime, 45);
}

TEST(ConfigWindow, CancelDiscardsAccountEdits)
{
    cMailSettings settings;
    settings.Load();
    // The account is written to the store before the window opens, so Cancel can be checked
    // against a known saved state.
    settings.Accounts.Add(MailAccount{"Kept", "pop.example", "joe", "", "110", "0"}.Record());
    settings.Save();
    fConfig w(settings);
    control<QLineEdit>(w, "txtPop3Account_0")->setText("Changed");
    control<QPushButton>(w, "cmdPOP3_0")->click();
    // Both the rename and the added account are edits held by the window, and Cancel drops them;
    // settings still hold the one account "Kept".
    control<QPushButton>(w, "cmdCancel")->click();
    EXPECT_TRUE(w.Canceled());
    ASSERT_EQ(settings.AccountCount(), 1);
    EXPECT_EQ(settings.Account(1).Name, "Kept");
}

TEST(ConfigWindow, KeywordsLoseTheirStarsAndDeleteKeepsThePosition)
{
    cMailSettings settings;
    // The empty middle keyword is not listed, so three entries give two rows.
    settings.SpamSubject = {"one", "", "two"};
    fConfig w(settings, fConfig::SpamTab);
    auto* subjects = control<QListWidget>(w, "lstSpamSubject");
    EXPECT_EQ(subjects->count(), 2);
    // The input box is scripted to answer "*lottery*", and the stars are expected to be stripped
    // so that "lottery" is stored.
    prompt().expect(QuestionKind::InputBox, "such as \"ILOVEYOU\" or \"MELISSA\":", 1, QStringLiteral("*lottery*"));
    control<QPushButton>(w, "cmdSpamSubject_0")->click();
    prompt().expect(QuestionKind::InputBox, "Type new spam mail address keyword", 1, QStringLiteral("@junk.example"));
    control<QPushButton>(w, "cmdSpamSender_0")->click();
    subjects->setCurrentRow(0);
    // The rename prompt offers the selected keyword as its default text and is answered with
    // "uno".
    prompt().expect(QuestionKind::InputBox, "", [](const platform::Question& q) {
        EXPECT_EQ(q.title.toStdString(), "Rename Spam Mail");
        EXPECT_EQ(q.details.value("default").toString().toStdString(), "one");
        return platform::Answer{1, QStringLiteral("uno")};
    });
    control<QPushButton>(w, "cmdSpamSubject_2")->click();
    subjects->setCurrentRow(1);
    // Trace: one, two, lottery becomes uno, two, lottery after the rename; deleting row 1 leaves
    // uno, lottery with row 1, now "lottery", still selected.
    control<QPushButton>(w, "cmdSpamSubject_1")->click();
    EXPECT_EQ(subjects->currentRow(), 1);
    control<QPushButton>(w, "cmdOk")->click();
    EXPECT_TRUE(prompt().allAnswered());
    EXPECT_EQ(settings.SpamSubject, (QStringList{"uno", "lottery"}));
    EXPECT_EQ(settings.SpamSender, (QStringList{"@junk.example"}));
}

// A new account is secured from the start; the port follows the security the user picks unless
// the user typed one of his own.
TEST(ConfigWindow, TheSecurityChoiceCarriesItsPortAndIsStored)
{
    cMailSettings settings;
    settings.Load();
    fConfig w(settings);
    control<QPushButton>(w, "cmdPOP3_0")->click();
    auto* security = control<QComboBox>(w, "cboPop3Security");
    auto* port = control<QLineEdit>(w, "txtPop3Account_4");
    EXPECT_EQ(security->count(), 3);
    EXPECT_EQ(security->itemText(0), "None (insecure)");
    EXPECT_EQ(security->itemText(1), "STLS");
    EXPECT_EQ(security->itemText(2), "SSL/TLS");
    EXPECT_EQ(security->currentText(), "SSL/TLS");
    EXPECT_EQ(port->text(), "995");
    // Trace of the table: a new account starts at SSL/TLS with 995. STLS gives 110, None keeps 110
    // and SSL/TLS gives 995. A typed 2110 survives both None and SSL/TLS. A typed 995 is one of
    // the security ports again, so choosing STLS turns it into 110.
    const struct {
        int choose;
        QString typed; // before choosing; empty = leave the box
        QString port;
    } steps[] = {{1, {}, "110"}, {0, {}, "110"}, {2, {}, "995"}, {0, "2110", "2110"}, {2, {}, "2110"}, {1, "995", "110"}};
    for (const auto& step : steps) {
        if (!step.typed.isEmpty())
            port->setText(step.typed);
        security->setCurrentIndex(step.choose);
        EXPECT_EQ(port->text(), step.port) << step.choose << " " << step.typed.toStdString();
    }
    control<QLineEdit>(w, "txtPop3Account_1")->setText("pop.example.com");
    // The last step left STLS with port 110, and the reread settings must hold both.
    control<QPushButton>(w, "cmdOk")->click();
    cMailSettings reread;
    reread.Load();
    ASSERT_EQ(reread.AccountCount(), 1);
    EXPECT_EQ(reread.Account(1).SecurityKind(), Pop3Security::Stls);
    EXPECT_EQ(reread.Account(1).PortNumber(), 110);
}

// A server seen offering STLS to an account that sends its password in clear: the account window
// says so once, and not for an account that already uses TLS.
TEST(ConfigWindow, TheStlsHintIsShownOnce)
{
    cMailSettings settings;
    settings.Load();
    MailAccount plain{"Plain", "pop.example.com", "joe", "", "110", "0"};
    // This account sends its password in clear, and the server was seen offering STLS, so the hint
    // applies to it.
    plain.SetHint(StlsHint::Offered);
    MailAccount secured{"Secured", "pop.example.com", "ann", "", "110", "0"};
    secured.SetSecurity(Pop3Security::Stls);
    secured.SetHint(StlsHint::Offered);
    settings.Accounts.Add(plain.Record());
    settings.Accounts.Add(secured.Record());
    settings.Save();
    {
        fConfig w(settings);
        // Shown first because isVisible is false for every child of a window that has never been
        // shown.
        w.show();
        auto* hint = control<QLabel>(w, "lblStlsHint");
        EXPECT_TRUE(hint->isVisible());
        EXPECT_TRUE(hint->text().contains("offers STLS"));
        // Row 1 is the account that already uses STLS, so no hint is shown for it.
        control<QListWidget>(w, "lstPop3Account")->setCurrentRow(1);
        EXPECT_FALSE(hint->isVisible());
        control<QListWidget>(w, "lstPop3Account")->setCurrentRow(0);
        EXPECT_TRUE(hint->isVisible()); // still this window's news
        // Picking STLS for the plain account takes away the reason for the hint.
        control<QComboBox>(w, "cboPop3Security")->setCurrentIndex(1);
        EXPECT_FALSE(hint->isVisible());
        control<QPushButton>(w, "cmdCancel")->click();
    }
    // Cancel still records in settings that the hint was shown, while the security choice is
    // discarded.
    EXPECT_EQ(settings.Account(1).HintKind(), StlsHint::Shown);
    EXPECT_EQ(settings.Account(1).SecurityKind(), Pop3Security::None); // the choice was cancelled
    fConfig again(settings);
    again.show();
    // The hint was marked shown, so a second window does not show it again.
    EXPECT_FALSE(control<QLabel>(again, "lblStlsHint")->isVisible());
    again.reject();
}

TEST(ConfigWindowScreenshot, TheAccountWithItsSecurityChoice)
{
    cMailSettings settings;
    settings.Load();
    MailAccount account{"Home", "pop.example.com", "joe", "", "110", "1"};
    account.SetHint(StlsHint::Offered);
    settings.Accounts.Add(account.Record());
    // This account carries a seventh field, which the first account does not.
    settings.Accounts.Add(MailAccount{"Work", "mail.example.org", "joe.smith", "", "995", "1", "2"}.Record());
    fConfig w(settings);
    w.show();
    // The short wait lets the event loop lay out and paint the window before it is grabbed.
    QTest::qWait(50);
    // The images go under the build directory, and mkpath creates the folder if it is missing.
    const QString folder = duopane::test::buildDir() + "/screenshots";
    QDir().mkpath(folder);
    EXPECT_TRUE(w.grab().toImage().save(folder + "/mail-account-security.png"));
    control<QListWidget>(w, "lstPop3Account")->setCurrentRow(1);
    QTest::qWait(50);
    EXPECT_TRUE(w.grab().toImage().save(folder + "/mail-account-security-tls.png"));
    w.reject();
}

TEST(LoginWindow, OkNeedsAllThreeBoxesAndEnterActsAsOk)
{
    fPop3Site w;
    EXPECT_EQ(w.windowTitle().toStdString(), "POP3 Server Connection");
    w.setServer("pop.example.com");
    w.setUser("joe");
    auto* ok = control<QPushButton>(w, "cmdOk");
    // With the password box empty, OK is disabled; Return in that box leaves the result at 0, so
    // the dialog is not accepted.
    EXPECT_FALSE(ok->isEnabled());
    auto* password = control<QLineEdit>(w, "txtPop3Account_2");
    QTest::keyClick(password, Qt::Key_Return);
    EXPECT_EQ(w.result(), 0);
    password->setText("secret");
    EXPECT_TRUE(ok->isEnabled());
    // Once all three boxes hold text, Return accepts the dialog just as OK does.
    QTest::keyClick(password, Qt::Key_Return);
    EXPECT_EQ(w.result(), int(QDialog::Accepted));
    EXPECT_FALSE(w.Canceled());
    EXPECT_EQ(w.Password().toStdString(), "secret");

    // The Help button shows this message box, which is scripted to be answered with IDOK.
    prompt().expect(QuestionKind::SystemMessageBox, "TRY IT LATER since POP3 server is so busy.", platform::IDOK);
    control<QPushButton>(w, "cmdHelp")->click();
    control<QPushButton>(w, "cmdCancel")->click();
    EXPECT_TRUE(w.Canceled());
    EXPECT_TRUE(prompt().allAnswered());
}

} // namespace
