#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The mount points of this process's mount namespace, from /proc/self/mountinfo. The table is read
// again only when the kernel reports a change on that file, so lookups are cheap.
namespace platform {

// Every mount point, without trailing "/" except for "/" itself.
QStringList MountPoints();
// The mount point that holds an absolute path (the longest mount point the path lies in), with a
// trailing "/"; "/" when nothing else holds it; empty for a path that is not absolute.
QString MountPointOf(const QString& path);
bool IsMountPoint(const QString& path);
// The text of /proc/self/mountinfo as of the last change the kernel reported.
QByteArray MountInfoText();
// A mountinfo field with its \040-style escapes (space, tab, newline, backslash) undone.
QByteArray UnescapeMountField(const QByteArray& field);

// File systems served by another machine.
bool IsNetworkFileSystem(const QByteArray& type);
// File systems whose answers come from a server or a user-space program (network shares, FUSE,
// the automounter): a stat there may take seconds, or never return. Local disks answer at once.
bool MayHangFileSystem(const QByteArray& type);
// The type of the file system that holds an absolute path ("" for a path that is not absolute).
QByteArray FileSystemTypeOf(const QString& path);
// Whether a file-system call on the path must be kept off the window's thread. A link on a local
// disk that leads into such a file system is not seen through.
bool MayHang(const QString& path);

} // namespace platform
