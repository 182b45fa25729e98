#pragma once

#include <QString>
#include <QtGlobal>

// The attributes SFTP carries with a name or a handle. Each field counts only when its flag is
// set: servers leave out what they do not know.
struct SftpAttributes {
    enum Flag : quint32 {
        HasSize = 0x1,
        HasOwner = 0x2,
        HasPermissions = 0x4,
        HasTimes = 0x8,
        HasExtended = 0x80000000,
    };

    quint32 flags = 0;
    qint64 size = 0;
    quint32 uid = 0;
    quint32 gid = 0;
    quint32 permissions = 0;
    quint32 accessTime = 0;
    quint32 modifyTime = 0;

    bool has(Flag flag) const { return (flags & flag) != 0; }
    // The kind from the permission bits (as stat's st_mode); false when not sent.
    bool isFolder() const { return has(HasPermissions) && (permissions & 0170000) == 0040000; }
    bool isLink() const { return has(HasPermissions) && (permissions & 0170000) == 0120000; }
    // "drwxr-xr-x", as a Unix listing shows the mode; empty when not sent.
    QString modeText() const;
};
