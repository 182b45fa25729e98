#include "platform/archivers/kit/MemoryWatch.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace arckit {

qint64 MemoryWatch::resident()
{
    // Opened once and read from its start each time: one system call, no file to open.
    static const int statm = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    static const long page = ::sysconf(_SC_PAGESIZE);
    char text[128];
    const ssize_t n = statm < 0 ? -1 : ::pread(statm, text, sizeof text - 1, 0);
    if (n <= 0)
        return 0;
    text[n] = '\0';
    // "size resident shared ...", in pages.
    char* end = nullptr;
    std::strtoll(text, &end, 10);
    return qint64(std::strtoll(end, nullptr, 10)) * page;
}

void MemoryWatch::enter()
{
    m_callStart = resident();
    m_inside = true;
}

void MemoryWatch::leave()
{
    m_overrun = exceeded();
    m_taken = std::max<qint64>(0, m_taken + resident() - m_callStart);
    m_inside = false;
}

bool MemoryWatch::exceeded() const
{
    const qint64 going = m_inside ? resident() - m_callStart : 0;
    return m_overrun || m_taken + going > m_ceiling;
}

} // namespace arckit
