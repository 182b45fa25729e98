#pragma once

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include <sys/types.h>

// The folders still to be read, one lane per worker. A worker takes the folder it queued last
// from its own lane (depth first: its names are still in the cache) and, when that is empty, the
// oldest folder of another lane (the top of a big branch, so one steal brings much work).
class cFolderQueue {
public:
    struct Task {
        QByteArray path;        // with its trailing "/"
        int depth = 0;          // 0 for a folder searched in
        dev_t rootDevice = 0;   // of the folder searched in; 0 until it is opened
        bool viaLink = false;   // reached through a symbolic link
    };

    explicit cFolderQueue(int lanes);

    int Lanes() const { return int(m_lanes.size()); }
    void Push(int lane, Task task);
    // The next folder for a worker; waits while others may still queue some. False once every
    // folder is done, or after Wake.
    bool Next(int lane, Task& task);
    // The folder taken last is done.
    void Done();
    // Stopping: no worker waits any longer.
    void Wake();

private:
    struct Lane {
        std::mutex lock;
        std::deque<Task> tasks;
    };

    bool take(int lane, Task& task);

    std::vector<std::unique_ptr<Lane>> m_lanes;
    std::atomic<long> m_queued{0};    // in the lanes
    std::atomic<long> m_pending{0};   // in the lanes or being read
    std::atomic<bool> m_woken{false};
    std::mutex m_sleepLock;
    std::condition_variable m_wake;
};
