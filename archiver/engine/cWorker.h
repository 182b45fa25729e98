#pragma once

#include <functional>
#include <memory>
#include <thread>

// A thread of its own for one long piece of work that may outlive the object that started it. What
// the work posts runs on the starting thread unless the work was dropped by then; dropping waits a
// moment for the thread (a library call may not look at the flag for a while), then leaves it to
// end by itself. The thread keeps the window's priority: one of lower priority, put off while it
// holds a lock the window's thread needs (the allocator's, for one), would stall the window.
class cWorker {
public:
    // What the work holds: its way back to the starting thread.
    class Link {
    public:
        bool Dropped() const;
        // Runs call on the starting thread, unless the work is dropped by then.
        void Post(std::function<void()> call) const;

    private:
        friend class cWorker;
        struct State;
        std::shared_ptr<State> m_state;
    };

    cWorker() = default;
    ~cWorker();
    cWorker(const cWorker&) = delete;
    cWorker& operator=(const cWorker&) = delete;

    // Drops the work still running, if any, then runs work on a new thread.
    void Start(std::function<void(const Link&)> work);
    // The work finds Dropped(), and nothing it posts runs any more.
    void Drop();

private:
    std::shared_ptr<Link::State> m_state;
    std::thread m_thread;
};
