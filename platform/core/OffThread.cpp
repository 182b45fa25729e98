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

std::shared_ptr<QObject> MakeRelay()
{
    // deleteLater may be called from the worker: the relay is then deleted on its own thread.
    return {new QObject, [](QObject* relay) { relay->deleteLater(); }};
}

} // namespace detail
} // namespace platform
