/*
 * Builds a lookup from mount point to file system type out of the platform's mountinfo text.
 * Points are unescaped, and lookups must match a whole path exactly.
 */
#include "app/find/engine/cMountMap.h"

#include "platform/core/MountTable.h"

#include <QList>

cMountMap cMountMap::Read()
{
    return FromMountInfo(platform::MountInfoText());
}

cMountMap cMountMap::FromMountInfo(const QByteArray& text)
{
    // "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 - ext3 /dev/root rw": the fifth field is
    // the mount point, the first after " - " the type.
    cMountMap map;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf("-");
        // Lines that are too short, or that have no "-" after the mount point, are skipped. In the
        // example, dash is 6, giving "/mnt/parent" → "ext3". A repeated mount point keeps its last
        // type.
        if (fields.size() > 4 && dash > 4 && dash + 1 < fields.size())
            map.m_types.insert(platform::UnescapeMountField(fields.at(4)), fields.at(dash + 1));
    }
    return map;
}

const QByteArray* cMountMap::TypeOf(const QByteArray& path) const
{
    // Only exact matches count: "/proc/1" is not found under "/proc".
    const auto at = m_types.constFind(path);
    return at == m_types.cend() ? nullptr : &at.value();
}

bool cMountMap::IsPseudo(const QByteArray& type)
{
    static const QList<QByteArray> pseudo = {"proc", "sysfs", "devpts", "devtmpfs", "cgroup", "cgroup2", "debugfs",
                                             "tracefs", "securityfs", "pstore", "bpf", "configfs", "fusectl",
                                             "binfmt_misc", "mqueue", "autofs", "efivarfs", "hugetlbfs",
                                             "rpc_pipefs", "nsfs"};
    return pseudo.contains(type);
}
