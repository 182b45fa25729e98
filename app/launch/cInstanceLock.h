#pragma once

#include <QString>

// Which program listens for later starts when there is no session bus: the one holding this lock.
// The kernel releases it when its holder ends, however it ends, so a killed program never blocks
// the next one; the file itself may stay behind and means nothing alone.
class cInstanceLock {
public:
    // Takes the lock on path without waiting; Held() tells whether it was free.
    explicit cInstanceLock(const QString& path);
    ~cInstanceLock();
    cInstanceLock(const cInstanceLock&) = delete;
    cInstanceLock& operator=(const cInstanceLock&) = delete;

    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
