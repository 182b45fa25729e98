#include "platform/archivers/kit/ArcProgress.h"

namespace arckit {
namespace {

struct Handler {
    ArcProgressFn function = nullptr;
    void* context = nullptr;
};

// Each thread's own: a command reports to the handler its caller set, whatever runs elsewhere.
Handler& handler()
{
    thread_local Handler h;
    return h;
}

} // namespace

void setProgressHandler(ArcProgressFn function, void* context)
{
    handler() = Handler {function, context};
}

bool reportProgress(const QByteArray& member, qint64 done, qint64 total)
{
    const Handler& h = handler();
    return !h.function || h.function(h.context, member.constData(), done, total) != 0;
}

} // namespace arckit
