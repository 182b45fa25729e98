/*
 * Opens or creates the lock file and tries a non-blocking exclusive flock, retrying only when a
 * signal interrupts it. On failure the descriptor is closed, so -1 means the lock is not held.
 */
#include "app/launch/cInstanceLock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

cInstanceLock::cInstanceLock(const QString& path)
{
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0)
        return;
    int result;
    do
        result = ::flock(m_fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

cInstanceLock::~cInstanceLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}
