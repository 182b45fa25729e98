#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <libssh/libssh.h>

#include <memory>

// Reads a private key file off the window's thread: decrypting a key costs a deliberate amount
// of computing (bcrypt rounds), and the file may sit on a slow home folder.
class SshKeyLoader : public QObject {
    Q_OBJECT
public:
    using Key = std::shared_ptr<struct ssh_key_struct>;
    struct Loaded {
        Key key;                // null when it could not be read
        bool encrypted = false; // a passphrase is needed (or the one given was wrong)
        bool readable = false;  // the file exists and holds a key of a kind we know
    };

    explicit SshKeyLoader(QObject* parent = nullptr);
    // An empty passphrase reads unencrypted keys only; Finished follows.
    void Load(const QString& path, const QString& passphrase);

signals:
    void Finished(const SshKeyLoader::Loaded& loaded);

private:
    static Loaded load(const QString& path, const QString& passphrase);
    static bool isEncrypted(const QByteArray& text);

    QFutureWatcher<Loaded> m_watcher;
};
