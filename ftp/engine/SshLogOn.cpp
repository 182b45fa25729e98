#include "ftp/engine/SshLogOn.h"

#include "ftp/engine/SshKnownHosts.h"
#include "ftp/engine/SshTransport.h"

#include <QDir>
#include <QFile>

SshLogOn::SshLogOn(SshTransport& transport, const SftpConnectionParams& params, QObject* parent)
    : QObject(parent), m_transport(transport), m_params(params), m_auth(transport, params, this)
{
    connect(&m_transport, &SshTransport::Connected, this, &SshLogOn::connected);
    connect(&m_transport, &SshTransport::ConnectFailed, this,
            [this](const QString& reason) { fail(SftpError::ConnectFailed, reason); });
    connect(&m_auth, &SshAuthentication::Succeeded, this, &SshLogOn::authenticated);
    connect(&m_knownHosts, &SshKnownHostsFile::CopyReady, this, &SshLogOn::copyReady);
    connect(&m_knownHosts, &SshKnownHostsFile::Appended, this, &SshLogOn::keyAdded);
    connect(&m_auth, &SshAuthentication::Failed, this, [this](const common::Error& error) {
        m_state = State::Done;
        emit Failed(error);
    });
}

SshLogOn::~SshLogOn()
{
    if (m_channel)
        ssh_channel_free(m_channel);
}

QString SshLogOn::sshFolder() const
{
    return m_params.SshFolder.isEmpty() ? QDir::homePath() + QStringLiteral("/.ssh") : m_params.SshFolder;
}

QString SshLogOn::KnownHostsPath() const
{
    return sshFolder() + QStringLiteral("/known_hosts");
}

void SshLogOn::Start()
{
    m_state = State::ReadingKnownHosts;
    // The wait for an answer starts now, also while known_hosts is read.
    m_transport.Touch();
    emit StageReached(SftpStage::Connecting, m_params.Host);
    m_knownHosts.MakeCopy(KnownHostsPath());
}

// libssh reads known_hosts during the key exchange and the check; it gets the local copy.
void SshLogOn::copyReady(const common::Status& status)
{
    if (m_state != State::ReadingKnownHosts)
        return;
    if (!status)
        return fail(status.error().code, status.error().detail);
    m_state = State::Connecting;
    m_transport.Open(m_params.Host, quint16(m_params.RemotePort));
    ssh_session session = m_transport.Session();
    // What the user's ssh configuration says is not read: the site's record is the whole truth.
    int no = 0;
    ssh_options_set(session, SSH_OPTIONS_PROCESS_CONFIG, &no);
    ssh_options_set(session, SSH_OPTIONS_SSH_DIR, QFile::encodeName(sshFolder()).constData());
    ssh_options_set(session, SSH_OPTIONS_KNOWNHOSTS, QFile::encodeName(m_knownHosts.CopyPath()).constData());
    if (!m_params.UserName.isEmpty())
        ssh_options_set(session, SSH_OPTIONS_USER, m_params.UserName.toUtf8().constData());
}

void SshLogOn::connected()
{
    m_state = State::KeyExchange;
    emit StageReached(SftpStage::KeyExchange, m_params.Host);
    Step();
}

void SshLogOn::Step()
{
    switch (m_state) {
    case State::KeyExchange: stepKeyExchange(); break;
    case State::Authenticating: m_auth.Step(); break;
    case State::OpeningChannel: stepOpenChannel(); break;
    case State::Subsystem: stepSubsystem(); break;
    default: break;
    }
    m_transport.Rearm();
}

void SshLogOn::stepKeyExchange()
{
    const int rc = ssh_connect(m_transport.Session());
    if (rc == SSH_AGAIN)
        return;
    if (rc != SSH_OK)
        return fail(SftpError::HandshakeFailed, QString::fromUtf8(ssh_get_error(m_transport.Session())));
    checkHostKey();
}

void SshLogOn::checkHostKey()
{
    ssh_session session = m_transport.Session();
    const SftpHostKey key = SshKnownHosts::Describe(session, m_params.Host, quint16(m_params.RemotePort));
    switch (SshKnownHosts::Check(session)) {
    case SshKnownHosts::Verdict::Known:
        m_state = State::Authenticating;
        emit StageReached(SftpStage::Authenticating, key.fingerprint);
        m_auth.Start();
        return;
    case SshKnownHosts::Verdict::Changed:
        return fail(SftpError::HostKeyChanged, key.fingerprint);
    case SshKnownHosts::Verdict::Unknown:
        m_state = State::AskingHostKey;
        m_transport.Pause(true);
        emit HostKeyUnknown(key);
        return;
    }
}

void SshLogOn::AnswerHostKey(bool accept)
{
    if (m_state != State::AskingHostKey)
        return;
    if (!accept) {
        m_transport.Pause(false);
        return fail(SftpError::HostKeyRefused, m_params.Host);
    }
    const QByteArray entry = SshKnownHosts::Entry(m_transport.Session());
    if (entry.isEmpty()) {
        m_transport.Pause(false);
        return fail(SftpError::KnownHostsUnwritable, KnownHostsPath());
    }
    m_state = State::AddingHostKey;
    m_knownHosts.Append(KnownHostsPath(), entry);
}

void SshLogOn::keyAdded(const common::Status& status)
{
    if (m_state != State::AddingHostKey)
        return;
    m_transport.Pause(false);
    if (!status)
        return fail(status.error().code, status.error().detail);
    m_state = State::Authenticating;
    emit StageReached(SftpStage::Authenticating, QString());
    m_auth.Start();
}

void SshLogOn::authenticated(const QString& method)
{
    emit StageReached(SftpStage::Authenticated, method);
    emit StageReached(SftpStage::Opening, QString());
    m_channel = ssh_channel_new(m_transport.Session());
    if (!m_channel)
        return fail(SftpError::ConnectionLost, QString::fromUtf8(ssh_get_error(m_transport.Session())));
    m_state = State::OpeningChannel;
    Step();
}

void SshLogOn::stepOpenChannel()
{
    const int rc = ssh_channel_open_session(m_channel);
    if (rc == SSH_AGAIN)
        return;
    if (rc != SSH_OK)
        return fail(SftpError::NoSftp, QString::fromUtf8(ssh_get_error(m_transport.Session())));
    m_state = State::Subsystem;
    Step();
}

void SshLogOn::stepSubsystem()
{
    const int rc = ssh_channel_request_subsystem(m_channel, "sftp");
    if (rc == SSH_AGAIN)
        return;
    if (rc != SSH_OK)
        return fail(SftpError::NoSftp, QString::fromUtf8(ssh_get_error(m_transport.Session())));
    m_state = State::Done;
    emit Succeeded();
}

ssh_channel SshLogOn::TakeChannel()
{
    ssh_channel channel = m_channel;
    m_channel = nullptr;
    return channel;
}

void SshLogOn::fail(int code, const QString& detail)
{
    if (m_state == State::Done)
        return;
    m_state = State::Done;
    emit Failed(common::Error{code, detail});
}
