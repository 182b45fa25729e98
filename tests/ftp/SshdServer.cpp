/*
 * Runs a private sshd for tests. The constructor makes the folder, an ed25519 host key and an
 * empty authorized_keys file; authorize appends public keys to it, and start writes a config for a
 * free loopback port and launches sshd in the foreground until it reports "Server listening".
 * Under root, start first creates a throwaway account that handOver makes owner of the served
 * folders; the destructor deletes that account. Otherwise the current user logs on. Keys are made
 * and fingerprinted through the helper run, which feeds stdin, collects stdout and counts only a
 * normal exit with code 0 as success.
 */
#include "tests/ftp/SshdServer.h"

#include "tests/support/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpServer>

#include <pwd.h>
#include <unistd.h>

namespace duopane::test {

namespace {

QString sshdProgram()
{
    // Searches only these two folders, not PATH; an empty result makes Unavailable report sshd as
    // missing.
    return QStandardPaths::findExecutable(QStringLiteral("sshd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
}

quint16 freePort()
{
    // Port 0 lets the system choose; the probe closes when it goes out of scope, so the port is
    // only known free at that moment, and start picks a new one if sshd does not come up.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

bool run(const QString& program, const QStringList& arguments, const QByteArray& input = QByteArray(),
         QByteArray* output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return false;
    process.write(input);
    // Closing stdin lets programs that read their input, such as chpasswd, see its end.
    process.closeWriteChannel();
    process.waitForFinished(60000);
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

SshdServer::SshdServer(const QString& folder) : m_folder(folder)
{
    QDir().mkpath(m_folder);
    makeKey(hostKey());
    // Opening write-only truncates, so each server starts with no authorized keys.
    QFile(authorizedKeys()).open(QIODevice::WriteOnly);
}

SshdServer::~SshdServer()
{
    stop();
    // Only an account this object created is deleted.
    if (m_madeUser)
        run(QStringLiteral("userdel"), {QStringLiteral("-f"), m_user});
}

QString SshdServer::Unavailable()
{
    if (sshdProgram().isEmpty())
        return QStringLiteral("sshd is not installed (Debian package openssh-server)");
    if (QStandardPaths::findExecutable(QStringLiteral("ssh-keygen")).isEmpty())
        return QStringLiteral("ssh-keygen is not installed (Debian package openssh-client)");
    return {};
}

bool SshdServer::makeKey(const QString& path, const QString& passphrase)
{
    // The old pair is removed first so that ssh-keygen never meets an existing file at the path.
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".pub"));
    return run(QStringLiteral("ssh-keygen"), {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                                              QStringLiteral("-N"), passphrase, QStringLiteral("-f"), path});
}

QString SshdServer::fingerprint(const QString& publicKeyPath)
{
    QByteArray output;
    run(QStringLiteral("ssh-keygen"), {QStringLiteral("-l"), QStringLiteral("-E"), QStringLiteral("sha256"),
                                       QStringLiteral("-f"), publicKeyPath}, {}, &output);
    // ssh-keygen -l prints the key size first and the fingerprint second; a failed run leaves
    // fewer fields and gives an empty string.
    const QList<QByteArray> fields = output.split(' ');
    return fields.size() > 1 ? QString::fromLatin1(fields[1]) : QString();
}

bool SshdServer::newHostKey()
{
    return makeKey(hostKey());
}

bool SshdServer::authorize(const QString& publicKeyPath)
{
    QFile key(publicKeyPath);
    QFile keys(authorizedKeys());
    // Fails if either file cannot be opened or the key file is empty, since then write returns 0.
    return key.open(QIODevice::ReadOnly) && keys.open(QIODevice::Append) && keys.write(key.readAll()) > 0;
}

bool SshdServer::makeUser()
{
    static int made = 0;
    // The process id and a per-process counter keep names distinct, e.g. the second server in
    // process 4321 gets dpsftp4321x2.
    m_user = QStringLiteral("dpsftp%1x%2").arg(::getpid()).arg(++made);
    m_userHome = m_folder + QStringLiteral("/home");
    if (!run(QStringLiteral("useradd"), {QStringLiteral("-M"), QStringLiteral("-d"), m_userHome, QStringLiteral("-s"),
                                         QStringLiteral("/bin/sh"), m_user})) {
        m_error = QStringLiteral("useradd failed");
        return false;
    }
    m_madeUser = true;
    // A new account is locked ("!"), which sshd refuses even for keys: "*" is open to keys only.
    run(QStringLiteral("usermod"), {QStringLiteral("-p"), QStringLiteral("*"), m_user});
    QDir().mkpath(m_userHome);
    handOver(m_userHome);
    // sshd reads authorized_keys and the folders on the way to the home as that user.
    QFile(authorizedKeys()).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    // Adds search permission for others on each folder up to the root, e.g. /tmp/t/sshd, /tmp/t
    // and /tmp; the loop ends at "/", whose size is 1.
    for (QString dir = m_folder; dir.size() > 1; dir = QFileInfo(dir).path())
        QFile(dir).setPermissions(QFile(dir).permissions() | QFile::ExeOther);
    return true;
}

void SshdServer::handOver(const QString& path) const
{
    // Without a created account the running user already owns the files; -h changes symbolic links
    // themselves rather than their targets.
    if (m_madeUser)
        run(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("-h"), m_user, path});
}

bool SshdServer::setPassword(const QString& password)
{
    if (!m_madeUser) {
        m_error = QStringLiteral("the password of a user can only be set as root");
        return false;
    }
    // chpasswd reads "user:password" lines from stdin.
    if (!run(QStringLiteral("chpasswd"), {}, (m_user + QLatin1Char(':') + password + QLatin1Char('\n')).toUtf8())) {
        m_error = QStringLiteral("chpasswd failed");
        return false;
    }
    return true;
}

void SshdServer::writeConfig()
{
    QFile config(m_folder + QStringLiteral("/sshd_config"));
    config.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // StrictModes no keeps sshd from refusing keys because of the test folders' modes; the pid
    // file and authorized keys stay inside the server's folder.
    const QString text = QStringLiteral(
        "Port %1\nListenAddress 127.0.0.1\nHostKey %2\nPidFile %3/sshd.pid\nAuthorizedKeysFile %4\n"
        "StrictModes no\nUsePAM no\nPermitRootLogin no\nPasswordAuthentication yes\n"
        "KbdInteractiveAuthentication no\nPubkeyAuthentication yes\nSubsystem sftp internal-sftp\n"
        "LogLevel VERBOSE\nMaxStartups 50\nMaxAuthTries 20\n")
        .arg(m_port).arg(hostKey(), m_folder, authorizedKeys());
    config.write(text.toUtf8());
}

bool SshdServer::start()
{
    if (::geteuid() == 0) {
        // Its privilege separation needs this folder when it runs as root.
        QDir().mkpath(QStringLiteral("/run/sshd"));
        if (!m_madeUser && !makeUser())
            return false;
    } else if (m_user.isEmpty()) {
        const passwd* me = ::getpwuid(::geteuid());
        // Falls back to the USER variable when the passwd entry cannot be read.
        m_user = me ? QString::fromLocal8Bit(me->pw_name) : qEnvironmentVariable("USER");
    }
    // A restart keeps its port, so the host is the same one to known_hosts.
    const quint16 kept = m_port;
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Only the first attempt of a restart reuses the earlier port; every other attempt probes
        // a new one.
        m_port = kept != 0 && attempt == 0 ? kept : freePort();
        writeConfig();
        // Merged channels let readAll see what sshd writes to stderr under -e.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(sshdProgram(), {QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"),
                                        m_folder + QStringLiteral("/sshd_config")});
        if (!m_process.waitForStarted(10000)) {
            m_error = m_process.errorString();
            return false;
        }
        QByteArray seen;
        // Collects output until sshd says it listens or exits, for up to 20 seconds.
        waitUntil([&] {
            seen += m_process.readAll();
            return seen.contains("Server listening") || m_process.state() == QProcess::NotRunning;
        }, 20000);
        m_log += seen;
        if (seen.contains("Server listening"))
            return true;
        // Holds the last failed attempt's output; stopping before the next attempt frees the
        // process for restart.
        m_error = QString::fromUtf8(seen);
        stop();
    }
    return false;
}

QString SshdServer::log()
{
    // Takes in output not yet read, so the log also covers what happened after start.
    m_log += m_process.readAll();
    return QString::fromUtf8(m_log);
}

void SshdServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // Asks sshd to end first and kills it only if it is still running after five seconds.
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(2000);
}


} // namespace duopane::test
