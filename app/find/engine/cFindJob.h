#pragma once

#include "app/find/engine/FindCriteria.h"
#include "app/find/engine/FindResult.h"
#include "app/find/engine/cNameMatcher.h"
#include "app/find/engine/cTextMatcher.h"

#include <QByteArray>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

// One search as its worker threads share it: what is looked for, the stop flag, and what was
// found on its way to the window. The workers own it together with the engine, so a search the
// window has left behind ends by itself.
class cFindJob {
public:
    cFindJob(FindCriteria criteria, cNameMatcher names, std::optional<cTextMatcher> text);

    const FindCriteria& Criteria() const { return m_criteria; }
    const cNameMatcher& Names() const { return m_names; }
    const cTextMatcher* Text() const { return m_text ? &*m_text : nullptr; }

    // Whether an entry whose name matched is wanted for its kind, size and date.
    bool Wanted(bool folder, qint64 size, qint64 modified) const;

    void Stop() { m_stop.store(true, std::memory_order_relaxed); }
    bool Stopped() const { return m_stop.load(std::memory_order_relaxed); }
    const std::atomic<bool>& StopFlag() const { return m_stop; }

    // Workers hand over their results in batches (the batch is left empty) and report problems.
    void Deliver(FindResults& batch);
    void Report(FindProblem::Kind what, const QByteArray& path, int error);
    void Entering(const QByteArray& folder);
    // The window's side: what arrived since it last looked.
    FindResults TakeResults();
    FindProblems TakeProblems();
    QString CurrentFolder() const;

    void WorkerStarted() { m_workers.fetch_add(1); }
    // The last worker to end calls the listener (from its thread), unless it was taken away.
    void WorkerEnded();
    int WorkersRunning() const { return m_workers.load(); }
    void SetListener(std::function<void()> listener);

private:
    const FindCriteria m_criteria;
    const cNameMatcher m_names;
    const std::optional<cTextMatcher> m_text;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_workers{0};
    mutable std::mutex m_lock;
    FindResults m_results;
    FindProblems m_problems;
    QByteArray m_current;
    std::mutex m_listenerLock;
    std::function<void()> m_listener;
};
