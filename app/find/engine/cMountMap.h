#pragma once

#include <QByteArray>
#include <QHash>

// The mount points of the machine with their file system types, read once when a search starts.
// The walk looks a folder's path up here before it opens it: a mount point is another file
// system, and opening one of the kernel's own (/proc, /sys, an automounter) could hang or never end.
class cMountMap {
public:
    static cMountMap Read();
    static cMountMap FromMountInfo(const QByteArray& text);

    // The file system type of a mount point (a path without trailing "/"); nothing when none.
    const QByteArray* TypeOf(const QByteArray& path) const;
    // The kernel's own file systems, which hold no user files and may never end when walked.
    static bool IsPseudo(const QByteArray& type);

private:
    QHash<QByteArray, QByteArray> m_types;
};
