/*
 * Runs a private Dovecot POP3 server for one test, with everything under one folder. The
 * constructor makes the run folder, picks the mail user's ids and opens execute rights on the
 * folder and its parents. addUser, addMessage and requireTls then fill in the passwd-file, the
 * Maildirs and the certificate. start picks the ports, writes dovecot.conf from those values,
 * hands the mail tree to the mail user and launches the process, so all of this setup has to
 * happen before start. messageCount and messages read the Maildirs directly, so they show what a
 * client left on the server.
 */
#include "tests/mail/DovecotServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <unistd.h>

namespace {

quint16 freePort()
{
    // Binding port 0 lets the system choose an unused port; the probe closes at scope end so the
    // number can be given to Dovecot.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Dovecot will not deliver mail as root; as root the mail belongs to nobody.
void chownTree(const QString& path, uint uid, uint gid)
{
    // When chown fails the walk stops there, and nothing below that entry is visited.
    if (::chown(QFile::encodeName(path).constData(), uid, gid) != 0)
        return;
    // Hidden is included so that dot-files below the Maildirs change owner too.
    for (const QFileInfo& entry : QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        chownTree(entry.filePath(), uid, gid);
}

} // namespace

DovecotServer::DovecotServer(const QString& folder) : m_folder(folder)
{
    QDir().mkpath(m_folder + "/run");
    // As root both ids become 65534, the nobody of the comment above; otherwise the caller's own
    // ids are used.
    const bool root = ::getuid() == 0;
    m_mailUid = root ? 65534 : ::getuid();
    m_mailGid = root ? 65534 : ::getgid();
    // The mail processes run as that user and must be able to reach the Maildirs.
    for (QString dir = m_folder; dir.size() > 1; dir = QFileInfo(dir).path())
        QFile(dir).setPermissions(QFile(dir).permissions() | QFile::ExeOther | QFile::ExeGroup);
}

DovecotServer::~DovecotServer()
{
    // Terminate asks Dovecot to shut down; it is killed only if it has not exited after five
    // seconds, and the last short wait collects it.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }
}

QString DovecotServer::maildir(const QString& user) const
{
    // Folder /t and user joe give /t/mail/joe/Maildir, the same path that mail_location in
    // writeConfig builds from %u.
    return m_folder + "/mail/" + user + "/Maildir";
}

void DovecotServer::addUser(const QString& user, const QString& password)
{
    // cur, new and tmp are the three folders a Maildir needs; mkpath also creates the user's
    // folders above them.
    for (const char* sub : {"cur", "new", "tmp"})
        QDir().mkpath(maildir(user) + '/' + sub);
    QFile passwd(m_folder + "/passwd");
    // Each call appends one user:{PLAIN}password line, the form the passdb's scheme=PLAIN reads;
    // adding a user twice leaves two lines.
    passwd.open(QIODevice::Append);
    passwd.write((user + ":{PLAIN}" + password + "\n").toUtf8());
}

void DovecotServer::addMessage(const QString& user, const QByteArray& message)
{
    // Maildir names sort by their time stamp, so the order added is the message order.
    ++m_added;
    // The first call names its file 1700000001.M1P1.test:2, and the second 1700000002.M2P1.test:2,
    // so names grow with each call; ':2,' marks a Maildir message with no flags.
    QFile f(maildir(user) + QString("/cur/%1.M%2P1.test:2,").arg(1700000000 + m_added).arg(m_added));
    f.open(QIODevice::WriteOnly);
    f.write(message);
}

int DovecotServer::messageCount(const QString& user) const
{
    // Counts only the files in cur and new, so a message the server has removed after a client's
    // delete no longer counts.
    return int(QDir(maildir(user) + "/cur").entryList(QDir::Files).size()
               + QDir(maildir(user) + "/new").entryList(QDir::Files).size());
}

QList<QByteArray> DovecotServer::messages(const QString& user) const
{
    QList<QByteArray> texts;
    // Reads new before cur, each sorted by name; addMessage writes into cur with growing names, so
    // the list follows the order of adding.
    for (const char* sub : {"new", "cur"}) {
        const QDir dir(maildir(user) + '/' + sub);
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                texts << file.readAll();
        }
    }
    return texts;
}

void DovecotServer::writeConfig()
{
    QFile conf(m_folder + "/dovecot.conf");
    conf.open(QIODevice::WriteOnly);
    // arg fills %1 to %6 with the folder, port, uid, gid, TLS lines and TLS port. %u has no digit,
    // so it stays for Dovecot to replace with the user name. The port in instance_name keeps
    // servers of parallel tests apart.
    conf.write(QString(R"(protocols = pop3
listen = 127.0.0.1
base_dir = %1/run
state_dir = %1/run
instance_name = duopane-test-%2
log_path = %1/dovecot.log
%5
auth_mechanisms = plain
auth_failure_delay = 0
first_valid_uid = 1
mail_location = maildir:%1/mail/%u/Maildir
default_internal_user = dovecot
default_login_user = dovenull
passdb {
  driver = passwd-file
  args = scheme=PLAIN username_format=%u %1/passwd
}
userdb {
  driver = static
  args = uid=%3 gid=%4 home=%1/mail/%u
}
service pop3-login {
  inet_listener pop3 {
    port = %2
  }
  inet_listener pop3s {
    port = %6
    ssl = yes
  }
}
service imap-login {
  inet_listener imap {
    port = 0
  }
}
service anvil {
  chroot =
}
)")
                   .arg(m_folder)
                   .arg(m_port)
                   .arg(m_mailUid)
                   .arg(m_mailGid)
                   .arg(tlsConfig())
                   .arg(m_tlsPort)
                   .toUtf8());
}

void DovecotServer::requireTls(const QString& certificateFile, const QString& keyFile)
{
    m_certificateFile = certificateFile;
    m_keyFile = keyFile;
}

// Dovecot reads the files as root before it drops its rights.
QString DovecotServer::tlsConfig() const
{
    if (m_certificateFile.isEmpty())
        return QStringLiteral("ssl = no\ndisable_plaintext_auth = no");
    // Dovecot takes a client whose address is its own as secure, whatever the connection: it also
    // listens on 127.0.0.2, where a client from 127.0.0.1 is not.
    return QStringLiteral("ssl = required\nssl_cert = <%1\nssl_key = <%2\ndisable_plaintext_auth = yes\n"
                          "listen = 127.0.0.1, 127.0.0.2")
        .arg(m_certificateFile, m_keyFile);
}

bool DovecotServer::start()
{
    // Ports are chosen anew on each start and before writeConfig, which writes them into the
    // configuration.
    m_port = freePort();
    // Without TLS the SSL listener is switched off (port 0).
    m_tlsPort = 0;
    // Only with a certificate: draw again until the TLS port is non-zero and differs from the
    // plain port.
    while (!m_certificateFile.isEmpty() && (m_tlsPort == 0 || m_tlsPort == m_port))
        m_tlsPort = freePort();
    writeConfig();
    // Runs after addUser and addMessage have made the Maildirs, so they belong to the mail user;
    // anything added after start keeps the caller's ownership.
    chownTree(m_folder + "/mail", m_mailUid, m_mailGid);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // -F keeps Dovecot in the foreground, so m_process is the server itself and the destructor can
    // stop it.
    m_process.start("dovecot", {"-F", "-c", m_folder + "/dovecot.conf"});
    if (!m_process.waitForStarted(5000)) {
        m_error = "dovecot did not start: " + m_process.errorString();
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    // Polls for up to fifteen seconds while the process lives. Success needs both a connection and
    // a greeting that starts with +OK; each failed try waits 100 ms while events are processed.
    while (waited.elapsed() < 15000 && m_process.state() == QProcess::Running) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        if (probe.waitForConnected(500) && probe.waitForReadyRead(2000) && probe.readAll().startsWith("+OK"))
            return true;
        QTest::qWait(100);
    }
    QFile log(m_folder + "/dovecot.log");
    log.open(QIODevice::ReadOnly);
    // The process output comes first and the whole log follows, so error() shows why Dovecot did
    // not answer.
    m_error = "dovecot did not answer: " + QString::fromUtf8(m_process.readAll() + log.readAll());
    return false;
}
