#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>

// A real POP3 server for one test: Dovecot in the foreground with its own configuration,
// a passwd-file of users and a Maildir per user, all below a folder of the test.
class DovecotServer {
public:
    explicit DovecotServer(const QString& folder);
    ~DovecotServer();

    void addUser(const QString& user, const QString& password);
    // Puts a message into the user's new mail; messages are numbered in the order added.
    void addMessage(const QString& user, const QByteArray& message);
    // Number of messages left in the user's Maildir.
    int messageCount(const QString& user) const;
    // The texts of the messages left, in the order they were added.
    QList<QByteArray> messages(const QString& user) const;

    // TLS required for every login: STLS on the plain port, and an SSL port of its own. Clients
    // on 127.0.0.1 count as secure to Dovecot; on 127.0.0.2 they do not.
    void requireTls(const QString& certificateFile, const QString& keyFile);

    // Starts the server and waits until it answers; false (with the log in error()) otherwise.
    bool start();
    quint16 port() const { return m_port; }
    quint16 tlsPort() const { return m_tlsPort; }
    QString error() const { return m_error; }

private:
    QString maildir(const QString& user) const;
    void writeConfig();
    QString tlsConfig() const;

    QString m_folder;
    QProcess m_process;
    quint16 m_port = 0;
    quint16 m_tlsPort = 0;
    QString m_certificateFile;
    QString m_keyFile;
    int m_added = 0;
    QString m_error;
    uint m_mailUid = 0;
    uint m_mailGid = 0;
};
