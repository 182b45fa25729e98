/*
 * Keeps one registry hive as a text file, cached in memory. A mutex shares it between threads, and
 * an flock on a sibling .lock file shares it between processes. A read reloads the file only when
 * its device, inode, size or modification time has changed. A write applies the change to a copy,
 * writes the whole hive to a temporary file and renames that file over the hive. beginBatch and
 * endBatch hold the file lock across several updates and store once, at the outermost end.
 */
#include "platform/registry/HiveFile.h"

#include "platform/registry/HiveText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::registry {
namespace {

// The hive's lock file, locked exclusively; -1 when it cannot be had. Closing releases the lock.
int lockFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0)
        while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) { }
    return fd;
}

// Holds an exclusive lock on the hive's lock file for as long as it lives; nothing when a batch
// already holds it.
class LockGuard {
public:
    // Inside a batch, beginBatch already holds the lock, so no descriptor is opened and locked()
    // reports true.
    LockGuard(const QString& path, bool held) : m_fd(held ? -1 : lockFile(path)), m_held(held) {}
    ~LockGuard()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool locked() const { return m_held || m_fd >= 0; }

private:
    int m_fd = -1;
    bool m_held = false;
};

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

HiveFile::HiveFile(QString path, QString rootName, bool writable, mode_t fileMode)
    : m_path(std::move(path))
    , m_rootName(std::move(rootName))
    , m_writable(writable)
    , m_fileMode(fileMode)
{
}

HiveFile::Stamp HiveFile::stampOnDisk() const
{
    struct stat st {};
    if (::stat(QFile::encodeName(m_path).constData(), &st) != 0)
        return {};
    // store renames a new file into place, so a write by another process changes the inode even
    // when size and time match. A missing file gives a default Stamp. The time is in nanoseconds:
    // 3 s and 250 ns give 3000000250.
    return {st.st_dev, st.st_ino, st.st_size, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

void HiveFile::reloadIfChanged()
{
    const Stamp now = stampOnDisk();
    if (m_loaded && now == m_stamp)
        return;
    m_loaded = true;
    m_stamp = now;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A missing or unreadable file reads as an empty hive. Its stamp is still recorded, so the
        // file is not tried again until it changes.
        m_data = HiveData();
        return;
    }
    const QByteArray text = file.readAll();
    HiveParse parsed = parseHiveText(text, m_rootName);
    m_data = std::move(parsed.data);
    if (parsed.damagedLine) {
        // Keep the damaged original for the user; the next write stores what could be read.
        const QString keep = m_path + QStringLiteral(".damaged");
        // QFile::copy does not overwrite an existing file, so an older damaged copy is removed
        // first.
        QFile::remove(keep);
        QFile::copy(m_path, keep);
        qWarning("Registry file %s is damaged at line %d; read as far as it parses, the original is kept as %s",
                 qPrintable(m_path), parsed.damagedLine, qPrintable(keep));
    }
}

HiveData HiveFile::snapshot()
{
    QMutexLocker lock(&m_mutex);
    reloadIfChanged();
    return m_data;
}

LONG HiveFile::update(const std::function<LONG(HiveData&)>& change)
{
    QMutexLocker lock(&m_mutex);
    if (!m_writable)
        return ERROR_ACCESS_DENIED;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // Set only when beginBatch got the lock. A batch whose lock failed falls back to locking on
    // each update.
    const bool batched = m_batchLock >= 0;
    LockGuard fileLock(m_path + QStringLiteral(".lock"), batched);
    if (!fileLock.locked())
        return ERROR_ACCESS_DENIED;
    if (!batched)
        reloadIfChanged();
    // The change works on a copy, so a failing change or a failed store leaves the cache as it
    // was, and an unchanged hive is not written at all.
    HiveData changed = m_data;
    const LONG result = change(changed);
    if (result != ERROR_SUCCESS || changed == m_data)
        return result;
    if (batched) {
        m_data = std::move(changed);
        m_batchChanged = true;
        return ERROR_SUCCESS;
    }
    if (!store(changed))
        return ERROR_ACCESS_DENIED;
    m_data = std::move(changed);
    // Recording the stamp of the file just written keeps the next read from reloading it.
    m_stamp = stampOnDisk();
    return ERROR_SUCCESS;
}

void HiveFile::beginBatch()
{
    QMutexLocker lock(&m_mutex);
    // Only the outermost begin takes the lock and reloads. Nested begins, and any begin on a
    // read-only hive, only count depth so that endBatch pairs with them.
    if (m_batchDepth++ > 0 || !m_writable)
        return;
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    m_batchLock = lockFile(m_path + QStringLiteral(".lock"));
    if (m_batchLock >= 0)
        reloadIfChanged();
}

void HiveFile::endBatch()
{
    QMutexLocker lock(&m_mutex);
    if (m_batchDepth == 0 || --m_batchDepth > 0)
        return;
    if (m_batchChanged && store(m_data))
        m_stamp = stampOnDisk();
    else if (m_batchChanged)
        m_loaded = false;   // not stored: what is on the disk holds
    m_batchChanged = false;
    if (m_batchLock >= 0)
        ::close(m_batchLock);
    m_batchLock = -1;
}

bool HiveFile::store(const HiveData& data)
{
    // The process id in the name keeps the temporary files of different processes apart, and
    // O_TRUNC empties one that was left over.
    const QString temp = m_path + QStringLiteral(".tmp.%1").arg(::getpid());
    const QByteArray tempName = QFile::encodeName(temp);
    const int fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, m_fileMode);
    if (fd < 0)
        return false;
    // The file is synced before the rename, so the file that replaces the hive already holds all
    // its bytes. The rename then swaps it in whole, and a reader sees either the old text or the
    // new text.
    const bool written = writeAll(fd, hiveText(data, m_rootName)) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(tempName.constData(), QFile::encodeName(m_path).constData()) != 0) {
        ::unlink(tempName.constData());
        return false;
    }
    // Syncing the folder puts the rename itself on disk.
    syncFolder(QFileInfo(m_path).absolutePath());
    return true;
}

} // namespace platform::registry
