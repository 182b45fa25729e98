#include "ftp/engine/SshKnownHostsFile.h"

#include "ftp/engine/SftpTypes.h"
#include "platform/core/OffThread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

// No real known_hosts comes near this; a larger file is not the user's list of hosts.
constexpr qint64 kMostBytes = 64 * 1024 * 1024;

common::Status copyInto(const QString& path, QTemporaryFile& copy)
{
    if (!copy.open())
        return common::Error{SftpError::KnownHostsUnreadable, copy.errorString()};
    QFile file(path);
    if (!file.exists()) {
        copy.close();
        return {};
    }
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMostBytes)
        return common::Error{SftpError::KnownHostsUnreadable, path + QStringLiteral(": ") + file.errorString()};
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return common::Error{SftpError::KnownHostsUnreadable, path + QStringLiteral(": ") + file.errorString()};
    if (copy.write(bytes) != bytes.size() || !copy.flush())
        return common::Error{SftpError::KnownHostsUnreadable, copy.errorString()};
    copy.close();
    return {};
}

} // namespace

SshKnownHostsFile::SshKnownHostsFile(QObject* parent) : QObject(parent)
{
}

// A worker still at work keeps the copy (and removes it when done with it).
SshKnownHostsFile::~SshKnownHostsFile() = default;

void SshKnownHostsFile::MakeCopy(const QString& path)
{
    m_copy = std::make_shared<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/duopane-known_hosts-XXXXXX"));
    // Threads of their own, never waited for: one stuck on a dead mount holds neither the
    // program's shared threads nor its exit. Only the latest copy's answer is given.
    platform::RunOffThread<common::Status>(this, [path, copy = m_copy] { return copyInto(path, *copy); },
                                           [this, request = ++m_copies](common::Status status) {
                                               if (request == m_copies)
                                                   emit CopyReady(status);
                                           });
}

QString SshKnownHostsFile::CopyPath() const
{
    return m_copy ? m_copy->fileName() : QString();
}

void SshKnownHostsFile::Append(const QString& path, const QByteArray& line)
{
    platform::RunOffThread<common::Status>(this, [path, line] { return AppendLine(path, line); },
                                           [this](common::Status status) { emit Appended(status); });
}

common::Status SshKnownHostsFile::AppendLine(const QString& path, QByteArray line)
{
    const common::Error unwritable{SftpError::KnownHostsUnwritable, path};
    if (!line.endsWith('\n'))
        line.append('\n');
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir(folder).exists()) {
        if (!QDir().mkpath(folder))
            return unwritable;
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QFile file(path);
    const bool existed = file.exists();
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append))
        return unwritable;
    if (!existed)
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // A file whose last line has no end gets one, so the new line stands on its own.
    if (file.size() > 0 && file.seek(file.size() - 1) && file.read(1) != "\n")
        line.prepend('\n');
    file.seek(file.size());
    if (file.write(line) != line.size() || !file.flush())
        return unwritable;
    return {};
}
