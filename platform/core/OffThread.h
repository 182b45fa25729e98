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
// receiver (and so may not post to it), so the relay is its own. It goes once it has delivered the
// result; an answer still under way when the program ends goes with the process.
QObject* MakeRelay();
// Count the threads at work.
void Started();
void Finished();

template <class T>
struct OffThreadJob {
    QObject* relay;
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
            // Nothing that posts an event may be let go inside the answer: answers never delivered
            // are let go as the program ends, while the event queue is locked.
            QObject* relay = mine->relay;
            QMetaObject::invokeMethod(relay,
                                      [relay, target = mine->target, done = std::move(mine->done),
                                       result = std::move(result)]() mutable {
                                          if (target)
                                              done(std::move(result));
                                          relay->deleteLater();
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
