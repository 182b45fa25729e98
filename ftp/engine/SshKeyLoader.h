#pragma once

#include <QObject>
#include <QString>

#include <libssh/libssh.h>

#include <memory>

// Reads key files off the window's thread: decrypting a key costs a deliberate amount of
// computing (bcrypt rounds), and the files may sit on a slow home folder. Only the answer to the
// latest request is given.
class SshKeyLoader : public QObject {
    Q_OBJECT
public:
    using Key = std::shared_ptr<struct ssh_key_struct>;
    struct Loaded {
        Key key;                // null when it could not be read
        bool encrypted = false; // a passphrase is needed (or the one given was wrong)
        bool readable = false;  // the file exists and holds a key of a kind we know
    };
    struct Found {
        Key publicKey;          // from the ".pub" beside the key file; null when there is none
        bool present = false;   // the key file itself is there
    };

    explicit SshKeyLoader(QObject* parent = nullptr);
    // An empty passphrase reads unencrypted keys only; Finished follows.
    void Load(const QString& path, const QString& passphrase);
    // Looks whether a key file is there and reads its public half; Looked follows.
    void Look(const QString& path);

signals:
    void Finished(const SshKeyLoader::Loaded& loaded);
    void Looked(const SshKeyLoader::Found& found);

private:
    static Loaded load(const QString& path, const QString& passphrase);
    static Found look(const QString& path);
    static bool isEncrypted(const QByteArray& text);

    quint64 m_request = 0;
};
