#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <thread>
#include <utility>

namespace platform {

namespace detail {
// An object on the caller's thread for the result to be posted to; the worker may outlive the
// receiver (and so may not post to it), so the relay is its own and goes with the last owner.
std::shared_ptr<QObject> MakeRelay();
// Count the threads at work.
void Started();
void Finished();

template <class T>
struct OffThreadJob {
    std::shared_ptr<QObject> relay;
    QPointer<QObject> target;
    std::function<T()> work;
    std::function<void(T)> done;
};
} // namespace detail

// How many threads started by RunOffThread have not ended yet (waiting on a share, perhaps).
int OffThreadRunning();

// Runs work on a thread of its own and hands its result to done on the caller's thread, from its
// event loop, unless receiver is gone by then. The thread is never waited for, not even when the
// program ends: work that waits on a dead share holds nothing but its own thread. For file-system
// calls that may hang (MountTable.h, MayHang).
template <class T>
void RunOffThread(QObject* receiver, std::function<T()> work, std::function<void(T)> done)
{
    detail::Started();
    auto job = std::make_unique<detail::OffThreadJob<T>>(
        detail::OffThreadJob<T>{detail::MakeRelay(), QPointer<QObject>(receiver), std::move(work), std::move(done)});
    std::thread([job = std::move(job)]() mutable {
        {
            const auto mine = std::move(job);
            T result = mine->work();
            // The answer keeps the relay alive until it has been delivered: deleted earlier (a
            // deleteLater served before it), it would take the answer with it.
            QObject* relay = mine->relay.get();
            QMetaObject::invokeMethod(relay,
                                      [keep = mine->relay, target = mine->target, done = std::move(mine->done),
                                       result = std::move(result)]() mutable {
                                          if (target)
                                              done(std::move(result));
                                      },
                                      Qt::QueuedConnection);
        }
        // Counted out only once nothing of the job is left on this thread.
        detail::Finished();
    }).detach();
}

// Lets go of a large value (a list of hundreds of thousands of rows) on a thread of its own:
// freeing it takes the window's thread longer than a user should wait. The value must share
// nothing that another thread changes (Qt's implicitly shared values count their owners atomically).
template <class T>
void DropOffThread(T value)
{
    detail::Started();
    std::thread([value = std::move(value)]() mutable {
        { const T gone = std::move(value); }
        detail::Finished();
    }).detach();
}

} // namespace platform
