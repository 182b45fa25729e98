/*
 * Keeps an atomic count of the threads that RunOffThread and DropOffThread start, raised at start
 * and lowered at end.
 */
#include "platform/core/OffThread.h"

#include <atomic>

namespace platform {

namespace {
std::atomic<int> s_running{0};
}

int OffThreadRunning()
{
    return s_running.load();
}

namespace detail {

void Started()
{
    ++s_running;
}

void Finished()
{
    --s_running;
}

QObject* MakeRelay()
{
    return new QObject;
}

} // namespace detail
} // namespace platform
