/*
 * Finds Thunderbird's POP3 accounts in the user's profiles and turns them into MailAccount values.
 * It reads profiles.ini below ~/.thunderbird to find each profile folder, then reads up to 4 MiB
 * of that profile's prefs.js. It parses the user_pref lines into a map of pref name to value. It
 * follows the account list in that map to each account's server prefs and builds an account from
 * them.
 */
#include "mail/engine/mAccountImport.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSettings>

namespace mAccountImport {
namespace {

// user_pref("name", value); with string values unescaped.
QHash<QString, QString> prefValues(const QString& prefs)
{
    // Group 1 is the pref name. Group 2 is either a double-quoted string, which may contain
    // backslash escapes, or a run of characters up to a blank or ")". For example,
    // user_pref("mail.server.server2.port", 995); gives "mail.server.server2.port" and "995".
    static const QRegularExpression line(QStringLiteral(R"re(user_pref\(\s*"([^"]+)"\s*,\s*("(?:[^"\\]|\\.)*"|[^)\s]+)\s*\)\s*;)re"));
    QHash<QString, QString> values;
    for (auto it = line.globalMatch(prefs); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString value = m.captured(2);
        if (value.startsWith('"')) {
            value = value.mid(1, value.size() - 2);
            value.replace(QStringLiteral("\\\""), QStringLiteral("\"")).replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
        }
        // A name set twice keeps the value of its last line.
        values.insert(m.captured(1), value);
    }
    return values;
}

// The profile folders profiles.ini lists, relative ones below the Thunderbird folder.
QStringList profileFolders(const QString& base)
{
    QSettings ini(base + QStringLiteral("/profiles.ini"), QSettings::IniFormat);
    QStringList folders;
    for (const QString& group : ini.childGroups()) {
        if (!group.startsWith(QLatin1String("Profile")))
            continue;
        const QString path = ini.value(group + QStringLiteral("/Path")).toString();
        // A profile that has no IsRelative entry is taken as relative.
        const bool relative = ini.value(group + QStringLiteral("/IsRelative"), 1).toInt() == 1;
        if (!path.isEmpty())
            folders << (relative ? base + '/' + path : path);
    }
    return folders;
}

} // namespace

QList<MailAccount> AccountsOfPrefs(const QString& prefs)
{
    const QHash<QString, QString> v = prefValues(prefs);
    QList<MailAccount> accounts;
    // A comma-separated list of account ids. Empty entries are skipped, and each id is trimmed
    // before use.
    const QStringList ids = v.value(QStringLiteral("mail.accountmanager.accounts")).split(',', Qt::SkipEmptyParts);
    for (const QString& id : ids) {
        const QString server = v.value(QStringLiteral("mail.account.%1.server").arg(id.trimmed()));
        const QString prefix = QStringLiteral("mail.server.%1.").arg(server);
        // Accounts without a server, and servers of any type other than "pop3", are not imported.
        if (server.isEmpty() || v.value(prefix + QStringLiteral("type")) != QLatin1String("pop3"))
            continue;
        MailAccount a;
        a.Name = v.value(prefix + QStringLiteral("name")).trimmed();
        if (a.Name.isEmpty())
            break;
        a.Server = v.value(prefix + QStringLiteral("hostname"));
        a.User = v.value(prefix + QStringLiteral("userName"));
        // Thunderbird's connection security: 2 STARTTLS, 3 SSL/TLS; its default port follows it.
        const QString socketType = v.value(prefix + QStringLiteral("socketType")).trimmed();
        // A missing socketType, or any value other than "2" or "3", gives no security.
        a.SetSecurity(socketType == QLatin1String("3")   ? Pop3Security::SslTls
                      : socketType == QLatin1String("2") ? Pop3Security::Stls
                                                         : Pop3Security::None);
        // Without a port pref, the port is the default for the security just set. SetSecurity must
        // therefore come first.
        a.Port = v.value(prefix + QStringLiteral("port"), QString::number(MailAccount::DefaultPort(a.SecurityKind())));
        accounts << a;
    }
    return accounts;
}

QList<MailAccount> ExistingAccounts()
{
    QList<MailAccount> accounts;
    for (const QString& folder : profileFolders(QDir::homePath() + QStringLiteral("/.thunderbird"))) {
        QFile prefs(folder + QStringLiteral("/prefs.js"));
        // A profile whose prefs.js cannot be opened adds no accounts. Only the first 4 << 20 bytes
        // (4 MiB) are read.
        if (prefs.open(QIODevice::ReadOnly))
            accounts << AccountsOfPrefs(QString::fromUtf8(prefs.read(4 << 20)));
    }
    return accounts;
}

} // namespace mAccountImport
