#include "archiver/engine/cWorker.h"

#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <condition_variable>
#include <mutex>


namespace {
// How long dropping waits for the thread before leaving it to end by itself.
constexpr auto JoinWait = std::chrono::milliseconds(100);
} // namespace

struct cWorker::Link::State {
    // Shared with the posted calls too, which must not own the state: a call dropped undelivered
    // is destroyed where Qt holds its event lock, and the state's end posts an event.
    std::shared_ptr<std::atomic_bool> dropped = std::make_shared<std::atomic_bool>(false);
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    // What the calls are queued to: it lives on the starting thread as long as the work may post,
    // deleted there whichever side lets go of it last.
    std::unique_ptr<QObject, void (*)(QObject*)> relay {new QObject, [](QObject* object) { object->deleteLater(); }};
};

bool cWorker::Link::Dropped() const
{
    return m_state->dropped->load();
}

void cWorker::Link::Post(std::function<void()> call) const
{
    QMetaObject::invokeMethod(m_state->relay.get(), [dropped = m_state->dropped, call = std::move(call)] {
        if (!dropped->load())
            call();
    }, Qt::QueuedConnection);
}

cWorker::~cWorker()
{
    Drop();
}

void cWorker::Start(std::function<void(const Link&)> work)
{
    Drop();
    m_state = std::make_shared<Link::State>();
    Link link;
    link.m_state = m_state;
    m_thread = std::thread([link, work = std::move(work)] {
        work(link);
        const std::lock_guard<std::mutex> guard(link.m_state->lock);
        link.m_state->done = true;
        link.m_state->ended.notify_all();
    });
}

void cWorker::Drop()
{
    if (!m_state)
        return;
    m_state->dropped->store(true);
    bool done;
    {
        std::unique_lock<std::mutex> guard(m_state->lock);
        done = m_state->ended.wait_for(guard, JoinWait, [this] { return m_state->done; });
    }
    if (done)
        m_thread.join();
    else
        m_thread.detach();
    m_state.reset();
}
