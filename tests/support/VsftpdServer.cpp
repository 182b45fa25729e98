#include "tests/support/VsftpdServer.h"

#include "tests/support/WaitUntil.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

#include <pwd.h>
#include <unistd.h>

namespace duopane::test {

namespace {

// The user vsftpd's anonymous logins act as; Debian's vsftpd package makes it.
constexpr const char* anonymousUser = "ftp";

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// DUOPANE_VSFTPD names a vsftpd unpacked elsewhere, for machines where another FTP server
// package holds its place.
QString vsftpdProgram()
{
    const QString given = qEnvironmentVariable("DUOPANE_VSFTPD");
    if (!given.isEmpty())
        return given;
    return QStandardPaths::findExecutable(QStringLiteral("vsftpd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
}

} // namespace

VsftpdServer::VsftpdServer(const QString& folder) : VsftpdServer(folder, TlsIdentity{}, Options{})
{
    m_tls = false;
}

VsftpdServer::VsftpdServer(const QString& folder, const TlsIdentity& identity, Options options)
    : m_folder(folder), m_identity(identity), m_options(options)
{
    // vsftpd refuses a root it could write to as the anonymous user, and wants an empty folder of
    // root's for its chroot.
    for (const QString& dir : {m_folder, root(), m_folder + QStringLiteral("/empty")}) {
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                       | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    }
    for (QString dir = QFileInfo(m_folder).path(); dir.size() > 1; dir = QFileInfo(dir).path())
        QFile(dir).setPermissions(QFile(dir).permissions() | QFile::ExeOther | QFile::ExeGroup);
    // Anonymous uploads are written as vsftpd's own user, into a folder of that user's.
    if (m_options.writable) {
        QDir().mkpath(incoming());
        if (const passwd* ftp = ::getpwnam("ftp"))
            ::chown(QFile::encodeName(incoming()).constData(), ftp->pw_uid, ftp->pw_gid);
    }
}

VsftpdServer::~VsftpdServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(2000);
}

QString VsftpdServer::Unavailable()
{
    if (vsftpdProgram().isEmpty())
        return QStringLiteral("vsftpd is not installed (scripts/deps/test/tls.txt installs it)");
    if (::geteuid() != 0)
        return QStringLiteral("vsftpd serves anonymous logins only when started as root");
    return {};
}

QString VsftpdServer::log() const
{
    QFile file(m_folder + QStringLiteral("/vsftpd.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool VsftpdServer::GiveToAnonymous() const
{
    const passwd* user = ::getpwnam(anonymousUser);
    if (!user)
        return false;
    bool given = true;
    QDirIterator it(root(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        given = ::lchown(QFile::encodeName(it.next()).constData(), user->pw_uid, user->pw_gid) == 0 && given;
    return given;
}

QString VsftpdServer::extraConfig() const
{
    QString extra;
    if (m_options.writable)
        extra += QStringLiteral("write_enable=YES\nanon_upload_enable=YES\nanon_mkdir_write_enable=YES\n"
                                "anon_other_write_enable=YES\nanon_umask=022\n");
    if (m_options.implicitTls)
        extra += QStringLiteral("implicit_ssl=YES\n");
    return extra;
}

void VsftpdServer::writeConfig()
{
    QFile conf(m_folder + QStringLiteral("/vsftpd.conf"));
    conf.open(QIODevice::WriteOnly);
    const QString shared = QStringLiteral(R"(listen=YES
listen_ipv6=NO
listen_address=127.0.0.1
listen_port=%1
background=NO
anonymous_enable=YES
local_enable=NO
anon_root=%2/root
no_anon_password=YES
secure_chroot_dir=%2/empty
seccomp_sandbox=NO
isolate=NO
isolate_network=NO
pasv_enable=YES
pasv_address=127.0.0.1
port_enable=YES
connect_from_port_20=NO
xferlog_enable=YES
vsftpd_log_file=%2/vsftpd.log
log_ftp_protocol=YES
dual_log_enable=YES
)")
                               .arg(m_port)
                               .arg(m_folder);
    const QString tls = QStringLiteral(R"(write_enable=NO
ssl_enable=YES
allow_anon_ssl=YES
force_anon_logins_ssl=YES
force_anon_data_ssl=YES
require_ssl_reuse=YES
ssl_ciphers=HIGH
rsa_cert_file=%1
rsa_private_key_file=%2
)")
                            .arg(m_identity.CertificateFile, m_identity.KeyFile)
        + extraConfig();
    const QString writable = QStringLiteral(R"(write_enable=YES
anon_upload_enable=YES
anon_mkdir_write_enable=YES
anon_other_write_enable=YES
anon_umask=022
ftp_username=%1
)")
                                 .arg(QString::fromLatin1(anonymousUser));
    conf.write((shared + (m_tls ? tls : writable)).toUtf8());
}

// vsftpd 3.0.3 now and then fails to read a TLS 1.3 data stream the client sent whole ("426
// Failure reading network stream" after about 100 KB of an upload; none in 80 runs at TLS 1.2):
// the test server speaks TLS 1.2, so its tests measure the client and not that fault. The client's
// TLS 1.3 is tested against the TLS stub and the socket tests.
void VsftpdServer::capTlsVersion()
{
    const QString file = m_folder + QStringLiteral("/openssl.cnf");
    QFile conf(file);
    conf.open(QIODevice::WriteOnly);
    conf.write("openssl_conf = defaults\n[defaults]\nssl_conf = ssl\n[ssl]\nsystem_default = tls\n"
               "[tls]\nMaxProtocol = TLSv1.2\n");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OPENSSL_CONF"), file);
    m_process.setProcessEnvironment(environment);
}

bool VsftpdServer::start()
{
    m_port = freePort();
    writeConfig();
    if (m_tls)
        capTlsVersion();
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(vsftpdProgram(), {m_folder + QStringLiteral("/vsftpd.conf")});
    if (!m_process.waitForStarted(5000)) {
        m_error = QStringLiteral("vsftpd did not start: ") + m_process.errorString();
        return false;
    }
    const bool greeted = waitUntil([this] {
        if (m_process.state() != QProcess::Running)
            return true;
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_port);
        // With implicit TLS the greeting comes only after a handshake: a connection is enough.
        if (m_options.implicitTls)
            return probe.waitForConnected(500);
        return probe.waitForConnected(500) && probe.waitForReadyRead(2000) && probe.readAll().startsWith("220");
    }, 15000);
    if (greeted && m_process.state() == QProcess::Running)
        return true;
    m_error = QStringLiteral("vsftpd did not answer: ") + QString::fromUtf8(m_process.readAll()) + log();
    return false;
}

} // namespace duopane::test
