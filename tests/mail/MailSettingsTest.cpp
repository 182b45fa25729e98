// The mail settings in the registry, the first-use import from Thunderbird and the mailto handler.
#include "mail/engine/cMailSettings.h"
#include "mail/engine/mAccountImport.h"
#include "mail/engine/mMailClient.h"

#include "common/cRegistry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace platform::registry;

namespace {

// Reads one value from the given branch. The default '<missing>' lets a test tell an absent value
// from an empty one.
QVariant stored(quint32 branch, const QString& section, const QString& value)
{
    cRegistry r;
    r.ClassKey = branch;
    r.SectionKey = section;
    r.ValueKey = value;
    r.Default = QStringLiteral("<missing>");
    return r.Value();
}

// Asks only whether the section key exists; no value is read.
bool keyExists(quint32 branch, const QString& section)
{
    cRegistry r;
    r.ClassKey = branch;
    r.SectionKey = section;
    return r.KeyExists();
}

// ASSERT_TRUE in a void helper returns only from the helper, so the calling test goes on after a
// failed open.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Four accounts: two POP3, one IMAP and one of type none, so the import keeps two. The name holds
// escaped quotes, and only server3 sets a port.
const char thunderbirdPrefs[] = R"(// Mozilla User Preferences
user_pref("mail.accountmanager.accounts", "account1,account2,account3,account4");
user_pref("mail.account.account1.server", "server1");
user_pref("mail.account.account2.server", "server2");
user_pref("mail.account.account3.server", "server3");
user_pref("mail.account.account4.server", "server4");
user_pref("mail.server.server1.type", "pop3");
user_pref("mail.server.server1.name", "Home \"main\" box");
user_pref("mail.server.server1.hostname", "pop.home.example");
user_pref("mail.server.server1.userName", "joe");
user_pref("mail.server.server2.type", "imap");
user_pref("mail.server.server2.name", "Work IMAP");
user_pref("mail.server.server2.hostname", "imap.work.example");
user_pref("mail.server.server3.type", "pop3");
user_pref("mail.server.server3.name", "Club");
user_pref("mail.server.server3.hostname", "mail.club.example");
user_pref("mail.server.server3.userName", "joe.c");
user_pref("mail.server.server3.port", 1110);
user_pref("mail.server.server4.type", "none");
)";

TEST(MailSettings, FirstStartImportsThunderbirdPop3Accounts)
{
    const QString base = QDir::homePath() + "/.thunderbird";
    // The profile path is relative, so prefs.js is looked for below the .thunderbird folder.
    writeFile(base + "/profiles.ini", "[General]\nStartWithLastProfile=1\n\n[Profile0]\nName=default\nIsRelative=1\n"
                                      "Path=ab12cd.default\nDefault=1\n");
    writeFile(base + "/ab12cd.default/prefs.js", thunderbirdPrefs);

    cMailSettings s;
    s.Load();
    const QString key = cMailSettings::AccountsKey;
    // The two POP3 accounts get the numbers 00000001 and 00000002 in import order; the IMAP and
    // none servers get no number.
    EXPECT_EQ(stored(HKEY_CURRENT_USER, key, "Account Number").toInt(), 2);
    EXPECT_EQ(stored(HKEY_CURRENT_USER, key + "\\00000001", "Account Name").toString(), "Home \"main\" box");
    EXPECT_EQ(stored(HKEY_CURRENT_USER, key + "\\00000002", "POP3 Server").toString(), "mail.club.example");
    EXPECT_EQ(stored(HKEY_CURRENT_USER, key + "\\00000002", "POP3 Port").toInt(), 1110);
    // Account 1 had no port, so 110 is stored; account 2 keeps its 1110.
    EXPECT_EQ(stored(HKEY_CURRENT_USER, key + "\\00000001", "POP3 Port").toInt(), 110);
    for (const char* sub : {"\\00000001", "\\00000002"}) {
        // Passwords are not imported, so each account has an empty password and Save Password 0.
        EXPECT_EQ(stored(HKEY_CURRENT_USER, key + sub, "POP3 Password").toString(), "");
        EXPECT_EQ(stored(HKEY_CURRENT_USER, key + sub, "Save Password").toInt(), 0);
    }
    // The defaults of a first start are written too, and a list value is stored joined by CRLF.
    EXPECT_EQ(stored(HKEY_CURRENT_USER, key, "Spam Subject").toString(), "ILOVEYOU\r\nMELISSA");
    ASSERT_EQ(s.AccountCount(), 2);
    EXPECT_EQ(s.Account(2).User, "joe.c");
    EXPECT_EQ(s.DownLines, 20);
    EXPECT_EQ(s.CheckTime, 30);
    EXPECT_EQ(s.WaitTime, 20);
    EXPECT_EQ(s.ManualChecking, 1);
    EXPECT_TRUE(s.SoundFile.endsWith("/Email1.wav"));
    EXPECT_EQ(s.SpamSender.size(), 2);
}

TEST(MailSettings, FirstStartWithoutMailProgramHasNoAccounts)
{
    cMailSettings s;
    s.Load();
    EXPECT_EQ(s.AccountCount(), 0);
    EXPECT_EQ(stored(HKEY_CURRENT_USER, cMailSettings::AccountsKey, "Account Number").toInt(), 0);
    // Even with nothing to import, the spam subject defaults are set.
    EXPECT_EQ(s.SpamSubject, (QStringList{"ILOVEYOU", "MELISSA"}));
}

TEST(MailSettings, SavedSettingsComeBackAndUnsavedPasswordsStayEmpty)
{
    cMailSettings s;
    s.Load();
    s.Accounts.Add(MailAccount{"Keep", "pop.a.example", "ann", "c2NyYW1ibGVk", "995", "1"}.Record());
    s.Accounts.Add(MailAccount{"Forget", "pop.b.example", "bob", "c2VjcmV0", "x", "0"}.Record());
    s.DownLines = 5;
    s.ManualChecking = 0;
    s.SpamSender = {"@junk.example"};
    s.Save();

    cMailSettings again;
    again.Load();
    ASSERT_EQ(again.AccountCount(), 2);
    // A password saved with save flag 1 comes back as given.
    EXPECT_EQ(again.Account(1).Password, "c2NyYW1ibGVk");
    EXPECT_EQ(again.Account(1).Port, "995");
    // The account saved with flag 0 comes back with an empty password, and its non-numeric port x
    // falls back to 110.
    EXPECT_EQ(again.Account(2).Password, "");
    EXPECT_EQ(again.Account(2).Port, "110");
    EXPECT_EQ(again.DownLines, 5);
    EXPECT_EQ(again.ManualChecking, 0);
    EXPECT_EQ(again.SpamSender, QStringList{"@junk.example"});
    // The machine's branch is nobody's mail: not even a process running as root writes it there.
    EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, cMailSettings::AccountKey(1), "POP3 User Name").toString(), "<missing>");
    EXPECT_EQ(stored(HKEY_LOCAL_MACHINE, cMailSettings::AccountsKey, "Spam Sender").toString(), "<missing>");
}

TEST(MailSettings, DeletedAccountsLeaveNoSubkeyBehind)
{
    cMailSettings s;
    s.Load();
    // Four accounts are saved; removing index 2 three times then leaves only the first. The second
    // Save must delete subkeys 2 to 4, not just lower Account Number.
    for (int i = 1; i <= 4; ++i)
        s.Accounts.Add(MailAccount{QString("A%1").arg(i), "pop.example", "u", "cGFzcw==", "110", "1"}.Record());
    s.Save();
    for (int i = 0; i < 3; ++i)
        s.Accounts.Remove(2);
    s.Save();
    EXPECT_TRUE(keyExists(HKEY_CURRENT_USER, cMailSettings::AccountKey(1)));
    for (int n = 2; n <= 4; ++n)
        EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, cMailSettings::AccountKey(n))) << n;
    EXPECT_EQ(stored(HKEY_CURRENT_USER, cMailSettings::AccountsKey, "Account Number").toInt(), 1);
}

TEST(MailSettings, SecurityAndTheStlsHintComeBack)
{
    cMailSettings s;
    s.Load();
    // Each row pairs a stored port with the port PortNumber must report. An empty or non-numeric
    // port falls back to 110 for None and Stls and to 995 for SslTls, while 1995 is kept.
    const struct {
        Pop3Security security;
        StlsHint hint;
        QString port;
        quint16 expectedPort;
    } rows[] = {{Pop3Security::None, StlsHint::Offered, "", 110},
                {Pop3Security::Stls, StlsHint::Unknown, "x", 110},
                {Pop3Security::SslTls, StlsHint::Shown, "", 995},
                {Pop3Security::SslTls, StlsHint::Unknown, "1995", 1995}};
    for (const auto& row : rows) {
        MailAccount a{"A", "pop.example", "u", "", row.port, "0"};
        a.SetSecurity(row.security);
        a.SetHint(row.hint);
        s.Accounts.Add(a.Record());
    }
    s.Save();
    cMailSettings again;
    again.Load();
    ASSERT_EQ(again.AccountCount(), 4);
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(again.Account(n).SecurityKind(), rows[n - 1].security) << n;
        EXPECT_EQ(again.Account(n).HintKind(), rows[n - 1].hint) << n;
        EXPECT_EQ(again.Account(n).PortNumber(), rows[n - 1].expectedPort) << n;
    }
    // SslTls is stored as 2 under POP3 Security.
    EXPECT_EQ(stored(HKEY_CURRENT_USER, cMailSettings::AccountKey(3), "POP3 Security").toInt(), 2);
    // A record of six fields, as kept before the security choice, is an account without security;
    // an unknown value is taken as the strictest choice, never as none.
    EXPECT_EQ(MailAccount::FromRecord("A\r\npop\r\nu\r\n\r\n110\r\n0").SecurityKind(), Pop3Security::None);
    EXPECT_EQ(MailAccount::FromRecord("A\r\npop\r\nu\r\n\r\n\r\n0\r\n7").SecurityKind(), Pop3Security::SslTls);
}

TEST(MailSettings, ImportedAccountsKeepThunderbirdsConnectionSecurity)
{
    // socketType 3, 2 and absent map to SslTls, Stls and None, and each port follows the security:
    // 995 for SslTls, 110 otherwise.
    const QString prefs = R"(user_pref("mail.accountmanager.accounts", "account1,account2,account3");
user_pref("mail.account.account1.server", "server1");
user_pref("mail.account.account2.server", "server2");
user_pref("mail.account.account3.server", "server3");
user_pref("mail.server.server1.type", "pop3");
user_pref("mail.server.server1.name", "Provider");
user_pref("mail.server.server1.hostname", "pop.provider.example");
user_pref("mail.server.server1.socketType", 3);
user_pref("mail.server.server2.type", "pop3");
user_pref("mail.server.server2.name", "Office");
user_pref("mail.server.server2.hostname", "mail.office.example");
user_pref("mail.server.server2.socketType", 2);
user_pref("mail.server.server3.type", "pop3");
user_pref("mail.server.server3.name", "Old box");
user_pref("mail.server.server3.hostname", "pop.old.example");
)";
    // Parses the prefs text directly; no profile on disk is needed.
    const QList<MailAccount> accounts = mAccountImport::AccountsOfPrefs(prefs);
    ASSERT_EQ(accounts.size(), 3);
    EXPECT_EQ(accounts[0].SecurityKind(), Pop3Security::SslTls);
    EXPECT_EQ(accounts[0].PortNumber(), 995);
    EXPECT_EQ(accounts[1].SecurityKind(), Pop3Security::Stls);
    EXPECT_EQ(accounts[1].PortNumber(), 110);
    EXPECT_EQ(accounts[2].SecurityKind(), Pop3Security::None);
    EXPECT_EQ(accounts[2].PortNumber(), 110);
}

TEST(MailSettings, DefaultMailClientIsTheMailtoHandlersProgram)
{
    const QString program = QDir::homePath() + "/bin/fakemail";
    writeFile(program, "#!/bin/sh\nexit 0\n");
    // A script that only exits 0, made executable for its owner.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString apps = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    // The Exec path is quoted and followed by --compose %u, and an action group carries a second
    // Exec; only the main program path is expected back.
    writeFile(apps + "/fakemail.desktop", "[Desktop Entry]\nType=Application\nName=Fake Mail\nExec=\"" + program.toUtf8()
                                              + "\" --compose %u\nMimeType=x-scheme-handler/mailto;\n[Desktop Action x]\nExec=nothing\n");
    // Settings loaded before the desktop's choice changed still find it: the question waits for first use.
    cMailSettings loaded;
    loaded.Load();
    // xdg-mime sets this entry as the mailto handler only after loaded was read, so the handler is
    // looked up at the time of each call.
    ASSERT_EQ(QProcess::execute("xdg-mime", {"default", "fakemail.desktop", "x-scheme-handler/mailto"}), 0);
    EXPECT_EQ(mMailClient::DefaultMailClient(), program);
    EXPECT_EQ(loaded.DefaultMailClient(), program);

    // Once the program file is gone the result is empty.
    QFile::remove(program);
    EXPECT_EQ(mMailClient::DefaultMailClient(), "");
    // The first word of an Exec line is resolved through PATH.
    EXPECT_EQ(mMailClient::ProgramOfExec("sh -c true"), QStandardPaths::findExecutable("sh"));
}

} // namespace
