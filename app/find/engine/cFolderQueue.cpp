/*
 * Shares folder tasks among workers through one deque per lane, each under its own lock, plus two
 * counters and a condition variable for idle workers. Next takes work or sleeps while other
 * folders are still being read, and returns false when nothing is queued or pending, or after
 * Wake.
 */
#include "app/find/engine/cFolderQueue.h"

cFolderQueue::cFolderQueue(int lanes)
{
    for (int i = 0; i < lanes; ++i)
        m_lanes.push_back(std::make_unique<Lane>());
}

void cFolderQueue::Push(int lane, Task task)
{
    // Pending is raised before the task becomes visible, so it never reads 0 while a task exists.
    m_pending.fetch_add(1);
    {
        Lane& own = *m_lanes[std::size_t(lane)];
        const std::lock_guard<std::mutex> hold(own.lock);
        own.tasks.push_back(std::move(task));
    }
    m_queued.fetch_add(1);
    // Taking the sleepers' lock orders this with a worker that is about to wait.
    const std::lock_guard<std::mutex> hold(m_sleepLock);
    m_wake.notify_one();
}

bool cFolderQueue::take(int lane, Task& task)
{
    const int count = Lanes();
    for (int i = 0; i < count; ++i) {
        Lane& from = *m_lanes[std::size_t((lane + i) % count)];
        const std::lock_guard<std::mutex> hold(from.lock);
        if (from.tasks.empty())
            continue;
        if (i == 0) {
            task = std::move(from.tasks.back());
            from.tasks.pop_back();
        } else {
            task = std::move(from.tasks.front());
            from.tasks.pop_front();
        }
        m_queued.fetch_sub(1);
        return true;
    }
    return false;
}

bool cFolderQueue::Next(int lane, Task& task)
{
    for (;;) {
        if (m_woken.load())
            return false;
        if (take(lane, task))
            return true;
        std::unique_lock<std::mutex> hold(m_sleepLock);
        // A sleeper wakes on a stop, new work, or the end of all work.
        m_wake.wait(hold, [this] { return m_woken.load() || m_queued.load() > 0 || m_pending.load() == 0; });
        if (m_pending.load() == 0 && m_queued.load() == 0)
            return false;
    }
}

void cFolderQueue::Done()
{
    // Only the last Done wakes every sleeper, so each one sees that the walk has ended.
    if (m_pending.fetch_sub(1) == 1) {
        const std::lock_guard<std::mutex> hold(m_sleepLock);
        m_wake.notify_all();
    }
}

void cFolderQueue::Wake()
{
    m_woken.store(true);
    const std::lock_guard<std::mutex> hold(m_sleepLock);
    m_wake.notify_all();
}
