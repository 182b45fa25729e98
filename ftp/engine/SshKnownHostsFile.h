#pragma once

#include "common/Result.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class QTemporaryFile;

// The user's known_hosts, read and written off the window's thread: the home folder may sit on
// a slow or hanging mount. libssh reads known_hosts itself, during the key exchange and the host
// key check, so it is given a private copy on the local temporary folder, made by a worker; an
// accepted key is appended to the user's own file by a worker too.
class SshKnownHostsFile : public QObject {
    Q_OBJECT
public:
    explicit SshKnownHostsFile(QObject* parent = nullptr);
    ~SshKnownHostsFile() override;

    // Copies the file (a missing one gives an empty copy); CopyReady follows.
    void MakeCopy(const QString& path);
    // The copy for libssh, once CopyReady told it was made.
    QString CopyPath() const;
    // Appends one line in known_hosts form; Appended follows.
    void Append(const QString& path, const QByteArray& line);

    // Appends a line to a known_hosts file, making the folder (0700) and the file (0600) when
    // missing; a last line without its end gets one first. Blocking: for workers.
    static common::Status AppendLine(const QString& path, QByteArray line);

signals:
    void CopyReady(const common::Status& status);
    void Appended(const common::Status& status);

private:
    std::shared_ptr<QTemporaryFile> m_copy;
    quint64 m_copies = 0;
};
