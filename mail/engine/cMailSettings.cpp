/*
 * Loads and saves the mail settings in the registry through cRegistry descriptors built by at().
 * Load runs the first-use import when the user's accounts key is missing, then reads one branch.
 * Accounts live in numbered subkeys AccountKey(1) to AccountKey(count), where the count is the
 * "Account Number" value, and each is held in Accounts as a MailAccount record. write mirrors read
 * value for value and then deletes the subkeys past the count.
 */
#include "mail/engine/cMailSettings.h"

#include "common/cRegistry.h"
#include "common/mmFile.h"
#include "mail/engine/mAccountImport.h"
#include "mail/engine/mMailClient.h"
#include "platform/core/SystemFolders.h"

#include <QDir>

using namespace platform::registry;

// The key every setting lives under; each account has its own numbered subkey below it.
const QString cMailSettings::AccountsKey = QStringLiteral("SOFTWARE\\Duopane 1.7\\Config\\Email Accounts");

namespace {

const QString crlf = QStringLiteral("\r\n");

// Only describes one value; nothing is read or written until Value, SetValue, KeyExists or
// DeleteKey is called on the result.
cRegistry at(quint32 branch, const QString& section, const QString& value, quint32 type, const QVariant& fallback = {})
{
    cRegistry r;
    r.ClassKey = branch;
    r.SectionKey = section;
    r.ValueKey = value;
    r.ValueType = type;
    r.Default = fallback;
    return r;
}

// Registry texts are trimmed and end at their first NUL.
QString readText(quint32 branch, const QString& section, const QString& value, const QString& fallback = {})
{
    return mmFile::CutAtNul(at(branch, section, value, REG_SZ, fallback).Value().toString()).trimmed();
}

// A value that does not convert to a number reads as the fallback, the same as a missing one.
qint32 readNumber(quint32 branch, const QString& section, const QString& value, qint32 fallback)
{
    const QVariant v = at(branch, section, value, REG_DWORD, fallback).Value();
    bool ok = false;
    const qint32 n = v.toInt(&ok);
    return ok ? n : fallback;
}

void writeText(quint32 branch, const QString& section, const QString& value, const QString& text, quint32 type = REG_SZ)
{
    at(branch, section, value, type).SetValue(text);
}

void writeNumber(quint32 branch, const QString& section, const QString& value, qint32 number)
{
    at(branch, section, value, REG_DWORD).SetValue(number);
}

QStringList keywords(const QString& joined)
{
    // QString::split on an empty text would give one empty keyword, so empty text gives an empty
    // list instead.
    return joined.isEmpty() ? QStringList() : joined.split(crlf);
}

} // namespace

QString cMailSettings::AccountKey(int n)
{
    // The number is padded to eight decimal digits: n = 3 gives AccountsKey followed by
    // "\00000003".
    return AccountsKey + QStringLiteral("\\%1").arg(n, 8, 10, QChar('0'));
}

QString cMailSettings::DefaultSoundFile()
{
    // With the program's other data, found from our libraries wherever the program itself is.
    return QDir::cleanPath(platform::ProgramDataFolder() + QStringLiteral("Email1.wav"));
}

void cMailSettings::Load()
{
    // First use is judged by the user's accounts key alone; the import then writes that key in the
    // user's branch.
    if (!at(HKEY_CURRENT_USER, AccountsKey, {}, REG_SZ).KeyExists())
        importAccounts();
    // Checked again after the import, so the user's branch is read when it now exists, and the
    // machine's otherwise.
    read(at(HKEY_CURRENT_USER, AccountsKey, {}, REG_SZ).KeyExists() ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE);
}

QString cMailSettings::DefaultMailClient() const
{
    // Asked once, then cached in the mutable optional; SetDefaultMailClient replaces the cached
    // answer.
    if (!m_defaultMailClient)
        m_defaultMailClient = mMailClient::DefaultMailClient();
    return *m_defaultMailClient;
}

// The user's branch only: accounts, passwords and spam lists are nobody else's business. The
// machine's branch is read when the user has none, as the administrator's defaults.
void cMailSettings::Save() const
{
    write(HKEY_CURRENT_USER);
}

void cMailSettings::read(quint32 branch)
{
    // Cleared first, so loading twice does not duplicate accounts.
    Accounts.Clear();
    // A missing count reads as 0, and then no account subkey is read at all.
    const qint32 count = readNumber(branch, AccountsKey, QStringLiteral("Account Number"), 0);
    DownLines = readNumber(branch, AccountsKey, QStringLiteral("Down Lines"), 20);
    CheckTime = readNumber(branch, AccountsKey, QStringLiteral("Check Time"), 30);
    WaitTime = readNumber(branch, AccountsKey, QStringLiteral("Wait Time"), 20);
    ManualChecking = readNumber(branch, AccountsKey, QStringLiteral("Manual Checking"), 1);
    SoundFile = readText(branch, AccountsKey, QStringLiteral("Sound File"), DefaultSoundFile());
    SpamSender = keywords(readText(branch, AccountsKey, QStringLiteral("Spam Sender")));
    SpamSubject = keywords(readText(branch, AccountsKey, QStringLiteral("Spam Subject")));
    for (int n = 1; n <= count; ++n) {
        const QString key = AccountKey(n);
        MailAccount a;
        a.Name = readText(branch, key, QStringLiteral("Account Name"));
        a.Server = readText(branch, key, QStringLiteral("POP3 Server"));
        a.User = readText(branch, key, QStringLiteral("POP3 User Name"));
        a.Password = readText(branch, key, QStringLiteral("POP3 Password"));
        // Accounts written before the security choice have no value for it: they stay plain.
        a.Security = QString::number(readNumber(branch, key, QStringLiteral("POP3 Security"), 0));
        a.Hint = QString::number(readNumber(branch, key, QStringLiteral("STLS Hint"), 0));
        // Security must be set before this line: a missing port falls back to the port of that
        // security, e.g. a stored 2 with no port gives 995.
        a.Port = QString::number(readNumber(branch, key, QStringLiteral("POP3 Port"), MailAccount::DefaultPort(a.SecurityKind())));
        a.SavePassword = QString::number(readNumber(branch, key, QStringLiteral("Save Password"), 0));
        // Stored as the CR LF-joined record that Account(n) later parses back.
        Accounts.Add(a.Record());
    }
}

void cMailSettings::write(quint32 branch) const
{
    writeNumber(branch, AccountsKey, QStringLiteral("Account Number"), AccountCount());
    writeNumber(branch, AccountsKey, QStringLiteral("Down Lines"), DownLines);
    writeNumber(branch, AccountsKey, QStringLiteral("Check Time"), CheckTime);
    writeNumber(branch, AccountsKey, QStringLiteral("Wait Time"), WaitTime);
    writeNumber(branch, AccountsKey, QStringLiteral("Manual Checking"), ManualChecking);
    // The spam lists are joined by CR LF here and split on CR LF by keywords() when read.
    writeText(branch, AccountsKey, QStringLiteral("Sound File"), SoundFile, REG_EXPAND_SZ);
    writeText(branch, AccountsKey, QStringLiteral("Spam Sender"), SpamSender.join(crlf), REG_EXPAND_SZ);
    writeText(branch, AccountsKey, QStringLiteral("Spam Subject"), SpamSubject.join(crlf), REG_EXPAND_SZ);
    for (int n = 1; n <= AccountCount(); ++n) {
        const MailAccount a = Account(n);
        const QString key = AccountKey(n);
        writeText(branch, key, QStringLiteral("Account Name"), a.Name);
        writeText(branch, key, QStringLiteral("POP3 Server"), a.Server);
        writeText(branch, key, QStringLiteral("POP3 User Name"), a.User);
        // When saving is off, an empty password is written, so any password held in memory stays
        // out of the registry.
        writeText(branch, key, QStringLiteral("POP3 Password"), a.SavesPassword() ? a.Password : QString());
        // PortNumber replaces a stored 0 or non-number with the security's default port.
        writeNumber(branch, key, QStringLiteral("POP3 Port"), a.PortNumber());
        writeNumber(branch, key, QStringLiteral("Save Password"), a.SavesPassword() ? 1 : 0);
        // SecurityKind turns an unknown value into SSL/TLS, and HintKind clamps to 0..2, so only
        // known numbers are written.
        writeNumber(branch, key, QStringLiteral("POP3 Security"), int(a.SecurityKind()));
        writeNumber(branch, key, QStringLiteral("STLS Hint"), int(a.HintKind()));
    }
    // Every subkey beyond the count goes, so a deleted account leaves no password behind.
    for (int n = AccountCount() + 1; at(branch, AccountKey(n), {}, REG_SZ).KeyExists(); ++n)
        at(branch, AccountKey(n), {}, REG_SZ).DeleteKey();
}

void cMailSettings::importAccounts()
{
    // A separate object, written straight to the user's branch; the instance being loaded then
    // gets these values through read.
    cMailSettings fresh;
    for (const MailAccount& a : mAccountImport::ExistingAccounts())
        fresh.Accounts.Add(a.Record());
    fresh.SoundFile = DefaultSoundFile();
    // The first-use defaults for the spam keyword lists.
    fresh.SpamSender = QStringList{QStringLiteral("winner@prize-notice.example"), QStringLiteral("@bulk-offers.example")};
    fresh.SpamSubject = QStringList{QStringLiteral("ILOVEYOU"), QStringLiteral("MELISSA")};
    fresh.write(HKEY_CURRENT_USER);
}
