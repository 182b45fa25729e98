#pragma once

#include <QProcess>
#include <QString>

namespace duopane::test {

// OpenSSH's sshd for one test, on a loopback port with its own configuration and host key, in
// the foreground. It never logs on root: run as root it makes a throwaway user of its own (home
// below the server's folder, removed again with the server); otherwise it logs on the current
// user. Keys are those in authorizedKeys(). SFTP is the server's own (internal-sftp).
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
    // What sshd said so far (its log, for a failing test's message).
    QString log();
    QString hostKey() const { return m_folder + QStringLiteral("/host_ed25519"); }
    // Replaces the host key (the server must be restarted to use it).
    bool newHostKey();
    QString authorizedKeys() const { return m_folder + QStringLiteral("/authorized_keys"); }
    bool authorize(const QString& publicKeyPath);
    // The user to log on as, and its home (empty for the current user).
    QString user() const { return m_user; }
    QString userHome() const { return m_userHome; }
    // Gives a tree the test made to the server's user, so it may change it over SFTP.
    void handOver(const QString& path) const;
    // Sets the user's password; false with the reason in error() when it cannot (not root).
    bool setPassword(const QString& password);

private:
    bool makeUser();
    void writeConfig();

    QString m_folder;
    QProcess m_process;
    QByteArray m_log;
    quint16 m_port = 0;
    QString m_error;
    QString m_user;
    QString m_userHome;
    bool m_madeUser = false;
};

} // namespace duopane::test
