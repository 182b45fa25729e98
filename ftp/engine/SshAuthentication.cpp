#include "ftp/engine/SshAuthentication.h"

#include "ftp/engine/SftpTypes.h"
#include "ftp/engine/SshTransport.h"

#include <QDir>

SshAuthentication::SshAuthentication(SshTransport& transport, const SftpConnectionParams& params, QObject* parent)
    : QObject(parent), m_transport(transport), m_params(params), m_loader(this)
{
    m_password = params.Password;
    connect(&m_loader, &SshKeyLoader::Looked, this, &SshAuthentication::keyLooked);
    connect(&m_loader, &SshKeyLoader::Finished, this, &SshAuthentication::keyLoaded);
}

void SshAuthentication::Start()
{
    m_state = State::None;
    Step();
}

void SshAuthentication::Step()
{
    switch (m_state) {
    case State::None: stepNone(); break;
    case State::Agent: stepAgent(); break;
    case State::KeyOffer: stepKeyOffer(); break;
    case State::KeyAuth: stepKeyAuth(); break;
    case State::KbdInt: stepKbdInt(); break;
    case State::Password: stepPassword(); break;
    default: break;
    }
    m_transport.Rearm();
}

bool SshAuthentication::broken(int rc)
{
    if (rc != SSH_AUTH_ERROR)
        return false;
    m_state = State::Done;
    emit Failed(common::Error{SftpError::ConnectionLost, QString::fromUtf8(ssh_get_error(m_transport.Session()))});
    return true;
}

void SshAuthentication::stepNone()
{
    const int rc = ssh_userauth_none(m_transport.Session(), nullptr);
    if (rc == SSH_AUTH_AGAIN || broken(rc))
        return;
    if (rc == SSH_AUTH_SUCCESS)
        return succeed(QStringLiteral("none"));
    m_methods = ssh_userauth_list(m_transport.Session(), nullptr);
    if ((m_methods & SSH_AUTH_METHOD_PUBLICKEY) && !qEnvironmentVariableIsEmpty("SSH_AUTH_SOCK")) {
        m_state = State::Agent;
        return Step();
    }
    startKeys();
}

void SshAuthentication::stepAgent()
{
    const int rc = ssh_userauth_agent(m_transport.Session(), nullptr);
    if (rc == SSH_AUTH_AGAIN || broken(rc))
        return;
    if (rc == SSH_AUTH_SUCCESS)
        return succeed(QStringLiteral("agent"));
    startKeys();
}

QStringList SshAuthentication::keyFiles() const
{
    if (!m_params.KeyFile.isEmpty())
        return {m_params.KeyFile};
    const QString folder = m_params.SshFolder.isEmpty() ? QDir::homePath() + QStringLiteral("/.ssh") : m_params.SshFolder;
    QStringList files;
    for (const char* name : {"id_ed25519", "id_ecdsa", "id_rsa"})
        files << folder + QLatin1Char('/') + QLatin1String(name);
    return files;
}

void SshAuthentication::startKeys()
{
    m_keys = (m_methods & SSH_AUTH_METHOD_PUBLICKEY) ? keyFiles() : QStringList();
    m_keyIndex = 0;
    nextKey();
}

void SshAuthentication::nextKey()
{
    m_publicKey.reset();
    m_privateKey.reset();
    m_passphraseTries = 0;
    if (m_keyIndex >= m_keys.size())
        return startKbdInt();
    m_keyPath = m_keys[m_keyIndex++];
    m_state = State::KeyLooking;
    m_loader.Look(m_keyPath);
}

void SshAuthentication::keyLooked(const SshKeyLoader::Found& found)
{
    if (m_state != State::KeyLooking)
        return;
    // The public half, when it lies beside the key, lets the server say first whether it
    // would take the key at all, so no passphrase is asked for in vain.
    if (found.publicKey) {
        m_publicKey = found.publicKey;
        m_state = State::KeyOffer;
        return Step();
    }
    if (!found.present)
        return nextKey();
    m_state = State::KeyLoading;
    m_loader.Load(m_keyPath, QString());
}

void SshAuthentication::stepKeyOffer()
{
    const int rc = ssh_userauth_try_publickey(m_transport.Session(), nullptr, m_publicKey.get());
    if (rc == SSH_AUTH_AGAIN || broken(rc))
        return;
    if (rc != SSH_AUTH_SUCCESS)
        return nextKey();
    m_state = State::KeyLoading;
    m_loader.Load(m_keyPath, QString());
}

void SshAuthentication::keyLoaded(const SshKeyLoader::Loaded& loaded)
{
    if (m_state != State::KeyLoading)
        return;
    if (loaded.key) {
        m_privateKey = loaded.key;
        m_state = State::KeyAuth;
        return Step();
    }
    if (!loaded.readable || !loaded.encrypted)
        return nextKey();
    if (m_passphraseTries >= kPassphraseTries) {
        m_refusedKey = m_keyPath;
        return nextKey();
    }
    m_state = State::KeyAsking;
    m_transport.Pause(true);
    emit PassphraseNeeded(m_keyPath, m_passphraseTries + 1);
}

void SshAuthentication::AnswerPassphrase(bool given, const QString& passphrase)
{
    if (m_state != State::KeyAsking)
        return;
    m_transport.Pause(false);
    if (!given)
        return nextKey();
    ++m_passphraseTries;
    m_state = State::KeyLoading;
    m_loader.Load(m_keyPath, passphrase);
}

void SshAuthentication::stepKeyAuth()
{
    const int rc = ssh_userauth_publickey(m_transport.Session(), nullptr, m_privateKey.get());
    if (rc == SSH_AUTH_AGAIN || broken(rc))
        return;
    if (rc == SSH_AUTH_SUCCESS)
        return succeed(QStringLiteral("publickey"));
    nextKey();
}

void SshAuthentication::startKbdInt()
{
    if (m_methods & SSH_AUTH_METHOD_INTERACTIVE)
        return withPassword(State::KbdInt);
    startPassword();
}

void SshAuthentication::startPassword()
{
    if (m_methods & SSH_AUTH_METHOD_PASSWORD)
        return withPassword(State::Password);
    fail();
}

void SshAuthentication::withPassword(State then)
{
    if (!m_password.isEmpty() || m_passwordAsked) {
        m_state = then;
        return Step();
    }
    m_passwordAsked = true;
    m_afterPassword = then;
    m_state = State::PasswordAsking;
    m_transport.Pause(true);
    emit PasswordNeeded(m_params.UserName);
}

void SshAuthentication::AnswerPassword(bool given, const QString& password)
{
    if (m_state != State::PasswordAsking)
        return;
    m_transport.Pause(false);
    if (!given)
        return fail();
    m_password = password;
    m_state = m_afterPassword;
    Step();
}

void SshAuthentication::stepKbdInt()
{
    const int rc = ssh_userauth_kbdint(m_transport.Session(), nullptr, nullptr);
    if (rc == SSH_AUTH_AGAIN || broken(rc))
        return;
    if (rc == SSH_AUTH_SUCCESS)
        return succeed(QStringLiteral("keyboard-interactive"));
    // A server that keeps asking is not answered for ever.
    if (rc == SSH_AUTH_INFO && ++m_kbdRounds <= 4) {
        answerPrompts();
        return Step();
    }
    startPassword();
}

// Hidden prompts take the password; shown ones (rarely more than a banner) an empty answer.
void SshAuthentication::answerPrompts()
{
    ssh_session session = m_transport.Session();
    const int count = ssh_userauth_kbdint_getnprompts(session);
    const QByteArray password = m_password.toUtf8();
    for (int i = 0; i < count; ++i) {
        char echo = 0;
        ssh_userauth_kbdint_getprompt(session, unsigned(i), &echo);
        ssh_userauth_kbdint_setanswer(session, unsigned(i), echo ? "" : password.constData());
    }
}

void SshAuthentication::stepPassword()
{
    const int rc = ssh_userauth_password(m_transport.Session(), nullptr, m_password.toUtf8().constData());
    if (rc == SSH_AUTH_AGAIN || broken(rc))
        return;
    if (rc == SSH_AUTH_SUCCESS)
        return succeed(QStringLiteral("password"));
    fail();
}

void SshAuthentication::succeed(const QString& method)
{
    m_state = State::Done;
    m_publicKey.reset();
    m_privateKey.reset();
    emit Succeeded(method);
}

void SshAuthentication::fail()
{
    m_state = State::Done;
    if (!m_refusedKey.isEmpty())
        emit Failed(common::Error{SftpError::PassphraseRefused, m_refusedKey});
    else
        emit Failed(common::Error{SftpError::AuthFailed, methodsText()});
}

QString SshAuthentication::methodsText() const
{
    QStringList names;
    if (m_methods & SSH_AUTH_METHOD_PUBLICKEY)
        names << QStringLiteral("publickey");
    if (m_methods & SSH_AUTH_METHOD_INTERACTIVE)
        names << QStringLiteral("keyboard-interactive");
    if (m_methods & SSH_AUTH_METHOD_PASSWORD)
        names << QStringLiteral("password");
    return names.join(QLatin1Char(','));
}
