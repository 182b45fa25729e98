#pragma once

// Real files and real mounts for the shell's tests.
#include "platform/core/FileName.h"
#include "tests/support/TestEnvironment.h"

#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace duopane::test {

inline QByteArray bytesOf(const QString& path)
{
    return platform::EncodeFileName(path);
}

inline bool writeBytes(const QByteArray& path, const QByteArray& data, mode_t mode = 0644)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, data.constData(), data.size()) == data.size();
    ::close(fd);
    return ok;
}

// A file of size bytes that takes no room: a copy of it is long work, its making is not.
inline bool makeSparse(const QByteArray& path, qint64 size)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::ftruncate(fd, size) == 0;
    ::close(fd);
    return ok;
}

inline QByteArray readBytes(const QByteArray& path)
{
    QByteArray data;
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0)
        return QByteArray("<missing>");
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        data.append(buffer, n);
    ::close(fd);
    return data;
}

inline bool existsBytes(const QByteArray& path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

inline QByteArray pattern(qint64 size, char seed)
{
    QByteArray data(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        data[i] = char(seed + (i * 7) % 251);
    return data;
}

// Names of every entry below a folder that a half-done copy would leave (our temporary names).
inline QStringList leftovers(const QString& folder)
{
    QStringList found;
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (name.startsWith(QLatin1String(".dpx-")))
            found.append(name);
        if (QFileInfo(dir.filePath(name)).isDir())
            found += leftovers(dir.filePath(name));
    }
    return found;
}

// A mount of our own in a fresh folder, gone with the object.
class TestMount {
public:
    ~TestMount() { unmount(); }
    bool ok() const { return m_mounted; }
    QString error() const { return m_error; }
    QString path() const { return m_dir.path(); }
    void unmount()
    {
        if (m_mounted)
            ::umount2(bytesOf(m_dir.path()).constData(), MNT_DETACH);
        m_mounted = false;
    }

protected:
    TestMount(const QByteArray& source, const char* type, unsigned long flags, const QByteArray& options)
        : m_dir(QDir::tempPath() + QStringLiteral("/mnt-XXXXXX"))
    {
        m_mounted = ::mount(source.constData(), bytesOf(m_dir.path()).constData(), type, flags,
                            options.isEmpty() ? nullptr : options.constData()) == 0;
        if (!m_mounted)
            m_error = QString::fromLocal8Bit(std::strerror(errno));
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_error;
};

// A small tmpfs: a second file system that can fill up, appear and go away.
class TmpfsMount : public TestMount {
public:
    explicit TmpfsMount(const char* size = "16m")
        : TestMount("none", "tmpfs", 0, QByteArray("size=") + size)
    {
    }
};

// A second path to a folder: the same files on the same file system, under another mount.
class BindMount : public TestMount {
public:
    explicit BindMount(const QString& folder)
        : TestMount(bytesOf(folder), nullptr, MS_BIND, {})
    {
    }
};

#define DUOPANE_NEED_MOUNT(mount)                                                                          \
    if (!(mount).ok())                                                                                     \
    GTEST_SKIP() << "cannot mount here (" << (mount).error().toStdString() << "); run as root to test this"
#define DUOPANE_NEED_TMPFS(mount) DUOPANE_NEED_MOUNT(mount)

} // namespace duopane::test
