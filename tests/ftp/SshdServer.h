#pragma once

#include <QProcess>
#include <QString>

namespace duopane::test {

// OpenSSH's sshd for one test, on a loopback port with its own configuration and host key, in
// the foreground. Logs on the current user by the keys in authorizedKeys(); as root it can also
// make a user of its own with a password (removed again with the server). SFTP is the server's
// own (internal-sftp).
class SshdServer {
public:
    explicit SshdServer(const QString& folder);
    ~SshdServer();

    // Why sshd cannot run here (not installed); empty when it can.
    static QString Unavailable();
    // Runs ssh-keygen: a new ed25519 key pair at path (and path.pub); false when it failed.
    static bool makeKey(const QString& path, const QString& passphrase = QString());
    // The "SHA256:..." fingerprint of a public key file, as ssh-keygen -l tells it.
    static QString fingerprint(const QString& publicKeyPath);

    bool start();
    void stop();
    quint16 port() const { return m_port; }
    QString error() const { return m_error; }
    QString hostKey() const { return m_folder + QStringLiteral("/host_ed25519"); }
    // Replaces the host key (the server must be restarted to use it).
    bool newHostKey();
    QString authorizedKeys() const { return m_folder + QStringLiteral("/authorized_keys"); }
    bool authorize(const QString& publicKeyPath);
    // A user with this password and its home folder; empty with the reason in error() when it
    // cannot be made (not root, no useradd).
    QString addPasswordUser(const QString& password);
    QString passwordUserHome() const { return m_userHome; }

private:
    void writeConfig();

    QString m_folder;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
    QString m_user;
    QString m_userHome;
};

} // namespace duopane::test
