/*
 * Turns the SFTP engine's codes into one-line English for the FTP window. Error maps each listed
 * SftpError code to a sentence and adds the error's detail where the sentence has room for it.
 * Codes at or above StatusBase are read as a server status and named from a table. Stage words
 * each step of the log-on, and the three question builders format the host-key, passphrase and
 * password prompts. The functions only build strings; they neither show nor log anything.
 */
#include "ftp/SftpTexts.h"

namespace SftpTexts {

namespace {

QString serverStatus(int status, const QString& message)
{
    // Indexed by the server's status number, from 0 ("OK") to 8 ("operation not supported").
    static const char* const names[] = {"OK", "end of file", "no such file or folder", "permission denied",
                                        "failure", "bad message", "no connection", "connection lost",
                                        "operation not supported"};
    // Numbers outside the table, negative ones included, fall back to "error N", e.g. status 12
    // gives "error 12".
    const QString name = status >= 0 && status < int(std::size(names)) ? QString::fromLatin1(names[status])
                                                                       : QStringLiteral("error %1").arg(status);
    // The server's message is left out when it is empty or only repeats the name, e.g. status 3
    // with "Permission denied" gives "The server refused: permission denied".
    if (message.isEmpty() || message.compare(name, Qt::CaseInsensitive) == 0)
        return QStringLiteral("The server refused: %1").arg(name);
    return QStringLiteral("The server refused: %1 (%2)").arg(name, message);
}

// "ED25519", "ECDSA", "RSA" as ssh names the kinds in its question.
QString keyKind(const QString& type)
{
    // Every type string that begins with "ecdsa" collapses to the single name ECDSA.
    if (type.startsWith(QLatin1String("ecdsa")))
        return QStringLiteral("ECDSA");
    QString kind = type;
    if (kind.startsWith(QLatin1String("ssh-")))
        kind.remove(0, 4);
    // "ssh-ed25519" loses its "ssh-" and keeps the text up to the first dash or @, giving
    // "ED25519"; "rsa-sha2-512" gives "RSA".
    return kind.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('@'), 0, 0).toUpper();
}

} // namespace

QString Error(const common::Error& error)
{
    const QString& d = error.detail;
    switch (error.code) {
    // Cancel yields an empty string, so an empty result marks a cancelled operation.
    case SftpError::Cancelled: return {};
    case SftpError::Failed: return QStringLiteral("The server's answer made no sense");
    case SftpError::GivenUp: return QStringLiteral("No answer from the server: given up");
    case SftpError::NotConnected: return QStringLiteral("Not connected");
    case SftpError::ConnectFailed: return QStringLiteral("Cannot connect: %1").arg(d);
    case SftpError::ConnectionLost: return QStringLiteral("The connection was lost: %1").arg(d);
    case SftpError::HandshakeFailed: return QStringLiteral("The secure connection failed: %1").arg(d);
    case SftpError::HostKeyChanged:
        return QStringLiteral("WARNING: the server's host key has changed (now %1). Someone may be listening in "
                              "on the connection, or the server got a new key. Not connected. If the key is "
                              "known to be new, remove the old one from known_hosts.").arg(d);
    case SftpError::HostKeyRefused: return QStringLiteral("The host key was not accepted: not connected");
    case SftpError::KnownHostsUnwritable: return QStringLiteral("Cannot add the host key to %1").arg(d);
    case SftpError::AuthFailed:
        // An empty detail is worded as "nothing we offer".
        return QStringLiteral("Log-on refused (the server accepts: %1)").arg(d.isEmpty() ? QStringLiteral("nothing we offer") : d);
    case SftpError::PassphraseRefused: return QStringLiteral("Wrong passphrase for the key %1").arg(d);
    case SftpError::NoSftp: return QStringLiteral("The server offers no SFTP: %1").arg(d);
    case SftpError::NoFolder: return QStringLiteral("Not a folder: %1").arg(d);
    case SftpError::LocalFile: return QStringLiteral("Local file error: %1").arg(d);
    case SftpError::UnsafeName: return QStringLiteral("Refused a name that leads out of the folder: %1").arg(d);
    case SftpError::NameTooLong: return QStringLiteral("Name too long for the local disk: %1").arg(d);
    case SftpError::Busy: return QStringLiteral("Busy with another command");
    case SftpError::KnownHostsUnreadable: return QStringLiteral("Cannot read the known hosts file %1").arg(d);
    default: break;
    }
    // Codes not listed above that are at or past StatusBase carry a server status, e.g. StatusBase
    // + 2 gives "no such file or folder".
    if (error.code >= SftpError::StatusBase)
        return serverStatus(error.code - SftpError::StatusBase, d);
    // Any other code keeps its raw number together with the detail.
    return QStringLiteral("Error %1: %2").arg(error.code).arg(d);
}

QString Stage(SftpStage stage, const QString& detail)
{
    switch (stage) {
    case SftpStage::Connecting: return QStringLiteral("Connecting to %1").arg(detail);
    case SftpStage::KeyExchange: return QStringLiteral("Connected, checking the host key");
    case SftpStage::Authenticating: return QStringLiteral("Logging on");
    case SftpStage::Authenticated: return QStringLiteral("Logged on (%1)").arg(detail);
    case SftpStage::Opening: return QStringLiteral("Opening SFTP");
    case SftpStage::Ready: return QStringLiteral("Ready: %1").arg(detail);
    }
    // Reached only for a stage value outside the named ones, which yields an empty string.
    return {};
}

QString HostKeyQuestion(const SftpHostKey& key)
{
    // Port 22 shows the bare host; any other port uses the bracket form, e.g. host h on port 2222
    // becomes "[h]:2222".
    const QString host = key.port == 22 ? key.host : QStringLiteral("[%1]:%2").arg(key.host).arg(key.port);
    return QStringLiteral("The authenticity of host '%1' can't be established.\r\n"
                          "%2 key fingerprint is %3.\r\n"
                          "Are you sure you want to continue connecting ?")
        .arg(host, keyKind(key.type), key.fingerprint);
}

QString PassphraseQuestion(const QString& keyFile, int attempt)
{
    const QString text = QStringLiteral("Enter passphrase for key '%1':").arg(keyFile);
    // From the second attempt on, the prompt is prefixed with the wrong-passphrase notice.
    return attempt > 1 ? QStringLiteral("Wrong passphrase. ") + text : text;
}

QString PasswordQuestion(const QString& user, const QString& host)
{
    return QStringLiteral("Password for %1@%2:").arg(user, host);
}

} // namespace SftpTexts
