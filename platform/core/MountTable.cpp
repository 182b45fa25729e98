/*
 * Reads the kernel's mount table for this process and parses each line into a mount point and a
 * file-system type. The result is cached in one mutex-guarded MountCache, which re-reads the file
 * only when a non-blocking poll on a kept-open descriptor reports a change. MountPoints,
 * MountInfoText and FileSystemTypeOf go through the cache, MountPointOf and IsMountPoint use its
 * point list, and MayHang classifies the looked-up type.
 */
#include "platform/core/MountTable.h"

#include "platform/core/FileName.h"
#include "platform/core/FileSystem.h"

#include <QMutex>
#include <QSet>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace platform {

// mountinfo writes a space, tab, newline and backslash in a path as \040, \011, \012 and \134.
QByteArray UnescapeMountField(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const auto isOctal = [&](qsizetype k) { return field.at(k) >= '0' && field.at(k) <= '7'; };
        // Only a backslash followed by three octal digits is decoded, as base 8: \040 gives 4*8+0
        // = 32, a space. Any other backslash is kept as it is.
        const bool octal = field.at(i) == '\\' && i + 3 < field.size() && isOctal(i + 1) && isOctal(i + 2)
                           && isOctal(i + 3);
        if (octal) {
            out += char((field.at(i + 1) - '0') * 64 + (field.at(i + 2) - '0') * 8 + (field.at(i + 3) - '0'));
            i += 3;
        } else {
            out += field.at(i);
        }
    }
    return out;
}

namespace {

struct Mount {
    QString point;
    QByteArray type;
};

QList<Mount> parseMountInfo(const QByteArray& content)
{
    QList<Mount> mounts;
    for (const QByteArray& line : content.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // Lines of at most four fields are skipped, such as the empty one after the final newline.
        if (fields.size() <= 4)
            continue;
        // Field 4 is the mount point. The number of optional fields before the lone "-" varies, so
        // the type is taken as the field after it, or left empty when there is no separator.
        const qsizetype dash = fields.indexOf("-");
        mounts.append({DecodeFileName(UnescapeMountField(fields.at(4))), dash > 0 ? fields.value(dash + 1) : QByteArray()});
    }
    return mounts;
}

QStringList pointsOf(const QList<Mount>& mounts)
{
    QStringList points;
    for (const Mount& mount : mounts)
        points << mount.point;
    if (!points.contains(QStringLiteral("/")))
        points << QStringLiteral("/");
    return points;
}

class MountCache {
public:
    QStringList points()
    {
        QMutexLocker lock(&m_mutex);
        refresh();
        return m_points;
    }
    QByteArray text()
    {
        QMutexLocker lock(&m_mutex);
        refresh();
        return m_text;
    }
    // The type of the last mount whose point holds the path: a later mount hides an earlier one.
    QByteArray typeOf(const QString& path)
    {
        QMutexLocker lock(&m_mutex);
        refresh();
        const Mount* best = nullptr;
        for (const Mount& mount : std::as_const(m_mounts)) {
            const bool holds = mount.point == u"/" || path == mount.point || path.startsWith(mount.point + u'/');
            // Using >= lets a later mount on the same point replace an earlier one; "/" holds
            // every path.
            if (holds && (!best || mount.point.size() >= best->point.size()))
                best = &mount;
        }
        return best ? best->type : QByteArray();
    }

private:
    void refresh()
    {
        if (m_fd < 0)
            m_fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
        // m_valid stays false while the file cannot be opened, so every call then re-reads the
        // table instead of relying on a poll.
        if (!m_valid || changed()) {
            m_text = fs::ReadFile(QStringLiteral("/proc/self/mountinfo")).value_or(QByteArray());
            m_mounts = parseMountInfo(m_text);
            m_points = pointsOf(m_mounts);
            m_valid = m_fd >= 0;
        }
    }

    // The kernel flags the open file with POLLPRI once after every change of the table.
    bool changed()
    {
        if (m_fd < 0)
            return true;
        pollfd watch{m_fd, POLLPRI, 0};
        return ::poll(&watch, 1, 0) > 0;
    }

    QMutex m_mutex;
    int m_fd = -1;
    bool m_valid = false;
    QByteArray m_text;
    QList<Mount> m_mounts;
    QStringList m_points;
};

MountCache& cache()
{
    // The cache is built once on first use; its mutex then serialises lookups from any thread.
    static MountCache instance;
    return instance;
}

} // namespace

QStringList MountPoints()
{
    return cache().points();
}

QByteArray MountInfoText()
{
    return cache().text();
}

QString MountPointOf(const QString& path)
{
    if (!path.startsWith(u'/'))
        return QString();
    QString best = QStringLiteral("/");
    for (const QString& point : MountPoints()) {
        // The "/" after the point keeps "/home" from holding "/homework". With points "/home" and
        // "/home/u", the path "/home/u/x" gives "/home/u/".
        const bool holds = path == point || path.startsWith(point + u'/');
        if (holds && point.size() > best.size())
            best = point;
    }
    return best == u"/" ? best : best + u'/';
}

bool IsNetworkFileSystem(const QByteArray& type)
{
    static const QSet<QByteArray> net = {
        "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "9p", "davfs", "fuse.sshfs", "fuse.davfs2",
        "fuse.rclone", "fuse.s3fs", "glusterfs", "ceph",
    };
    return net.contains(type);
}

bool MayHangFileSystem(const QByteArray& type)
{
    return IsNetworkFileSystem(type) || type == "fuse" || type == "fuseblk" || type.startsWith("fuse.")
        || type == "autofs";
}

QByteArray FileSystemTypeOf(const QString& path)
{
    // A relative path gets an empty type, which none of the classes above match, so MayHang is
    // false for it.
    return path.startsWith(u'/') ? cache().typeOf(path) : QByteArray();
}

bool MayHang(const QString& path)
{
    return MayHangFileSystem(FileSystemTypeOf(path));
}

bool IsMountPoint(const QString& path)
{
    QString stripped = path;
    // Trailing slashes are dropped so "/mnt//" compares as "/mnt", while "/" itself is kept.
    while (stripped.size() > 1 && stripped.endsWith(u'/'))
        stripped.chop(1);
    return stripped.startsWith(u'/') && MountPoints().contains(stripped);
}

} // namespace platform
