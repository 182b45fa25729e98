#include "platform/archivers/kit/MemoryWatch.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace arckit {

qint64 MemoryWatch::resident()
{
    // Opened once and read from its start each time: one system call, no file to open. The file
    // is the process's that opened it, so a forked child opens its own.
    static std::atomic<qint64> opened {-1};  // pid << 32 | descriptor
    static const long page = ::sysconf(_SC_PAGESIZE);
    const qint64 pid = ::getpid();
    qint64 known = opened.load(std::memory_order_relaxed);
    if (known < 0 || known >> 32 != pid) {
        const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return 0;
        const qint64 mine = pid << 32 | fd;
        if (opened.compare_exchange_strong(known, mine))
            known = mine;
        else
            ::close(fd);  // another thread was first
    }
    const int statm = int(known & 0xFFFFFFFF);
    char text[128];
    const ssize_t n = ::pread(statm, text, sizeof text - 1, 0);
    if (n <= 0)
        return 0;
    text[n] = '\0';
    // "size resident shared ...", in pages.
    char* end = nullptr;
    std::strtoll(text, &end, 10);
    return qint64(std::strtoll(end, nullptr, 10)) * page;
}

namespace {

using namespace std::chrono_literals;
constexpr auto WithinCalls = 1ms;
constexpr auto BeforeCall = 20ms;

} // namespace

bool MemoryWatch::sample(std::chrono::steady_clock::duration maxAge)
{
    const auto now = std::chrono::steady_clock::now();
    if (now - m_sampledAt < maxAge)
        return false;
    m_sample = resident();
    m_sampledAt = now;
    return true;
}

void MemoryWatch::enter()
{
    const qint64 before = m_sample;
    // Growth of calls that ended since the last reading is theirs, not the caller's: counted here
    // (with whatever the caller added meanwhile) rather than taken as this call's start.
    if (sample(BeforeCall) && m_unseen)
        m_taken = std::max<qint64>(0, m_taken + m_sample - before);
    m_unseen = false;
    m_callStart = m_sample;
    m_inside = true;
}

void MemoryWatch::leave()
{
    m_unseen = !sample(WithinCalls);
    m_overrun = exceededAsLastSeen();
    m_taken = std::max<qint64>(0, m_taken + m_sample - m_callStart);
    m_inside = false;
}

bool MemoryWatch::exceeded()
{
    if (m_inside)
        sample(WithinCalls);
    return exceededAsLastSeen();
}

bool MemoryWatch::exceededAsLastSeen() const
{
    const qint64 going = m_inside ? m_sample - m_callStart : 0;
    return m_overrun || m_taken + going > m_ceiling;
}

} // namespace arckit
