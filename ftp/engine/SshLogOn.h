#pragma once

#include "ftp/engine/SftpConnectionParams.h"
#include "ftp/engine/SftpTypes.h"
#include "ftp/engine/SshAuthentication.h"
#include "ftp/engine/SshKnownHostsFile.h"

#include "common/Result.h"

#include <QObject>

#include <libssh/libssh.h>

class SshTransport;

// From nothing to an SSH channel running the "sftp" subsystem: known_hosts copied by a worker,
// connect, key exchange, the host key against that copy (an unknown key is put to the user as a
// question and added by a worker, a changed one refused), log-on, channel. Each step is a libssh call made again on every Activity of the
// transport until it stops saying "again".
class SshLogOn : public QObject {
    Q_OBJECT
public:
    SshLogOn(SshTransport& transport, const SftpConnectionParams& params, QObject* parent = nullptr);
    ~SshLogOn() override;

    void Start();
    void Step();
    void AnswerHostKey(bool accept);
    SshAuthentication& Authentication() { return m_auth; }
    // The channel, once Succeeded; the caller owns it from then on.
    ssh_channel TakeChannel();
    QString KnownHostsPath() const;

signals:
    void StageReached(SftpStage stage, const QString& detail);
    void HostKeyUnknown(const SftpHostKey& key);
    void Succeeded();
    void Failed(const common::Error& error);

private:
    enum class State { Idle, ReadingKnownHosts, Connecting, KeyExchange, AskingHostKey, AddingHostKey, Authenticating,
                       OpeningChannel, Subsystem, Done };

    void copyReady(const common::Status& status);
    void connected();
    void keyAdded(const common::Status& status);
    void stepKeyExchange();
    void checkHostKey();
    void authenticated(const QString& method);
    void stepOpenChannel();
    void stepSubsystem();
    void fail(int code, const QString& detail);
    QString sshFolder() const;

    SshTransport& m_transport;
    const SftpConnectionParams& m_params;
    SshAuthentication m_auth;
    SshKnownHostsFile m_knownHosts;
    State m_state = State::Idle;
    ssh_channel m_channel = nullptr;
};
