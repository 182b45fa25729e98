#pragma once

#include <QHash>
#include <QSet>

#include <mutex>

#include <sys/types.h>

// The folders a search that follows symbolic links has entered, by identity: a link back up the
// tree (or a second way to one folder) leads nowhere new, so each folder is read once.
class cVisitedFolders {
public:
    // True the first time a folder is seen.
    bool Enter(dev_t device, ino_t inode)
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        const auto key = qMakePair(quint64(device), quint64(inode));
        if (m_seen.contains(key))
            return false;
        m_seen.insert(key);
        return true;
    }

private:
    std::mutex m_lock;
    QSet<QPair<quint64, quint64>> m_seen;
};
