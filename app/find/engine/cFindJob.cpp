/*
 * Holds the shared state of one search, used by the worker threads and the engine's thread.
 * Workers add found batches, problems and their current folder under one mutex, and the engine
 * swaps them out whole. The listener has its own mutex, so the last worker can call it while the
 * engine replaces or clears it.
 */
#include "app/find/engine/cFindJob.h"

#include "platform/core/FileName.h"

cFindJob::cFindJob(FindCriteria criteria, cNameMatcher names, std::optional<cTextMatcher> text)
    : m_criteria(std::move(criteria)), m_names(std::move(names)), m_text(std::move(text))
{
}

bool cFindJob::Wanted(bool folder, qint64 size, qint64 modified) const
{
    const FindCriteria& c = m_criteria;
    // A folder is never a result of a content search or when only files are wanted. A file is
    // never a result when only folders are wanted.
    if (folder ? (c.Kind == FindKind::Files || m_text) : c.Kind == FindKind::Folders)
        return false;
    // Size limits include their bounds and apply to files only.
    if (!folder && ((c.MinSize && size < *c.MinSize) || (c.MaxSize && size > *c.MaxSize)))
        return false;
    return !(c.ModifiedAfter && modified < *c.ModifiedAfter) && !(c.ModifiedBefore && modified > *c.ModifiedBefore);
}

void cFindJob::Deliver(FindResults& batch)
{
    if (batch.isEmpty())
        return;
    const std::lock_guard<std::mutex> hold(m_lock);
    // Swapping avoids a copy when the window has taken everything since. Either way, the caller's
    // batch comes back empty.
    if (m_results.isEmpty())
        m_results.swap(batch);
    else
        m_results.append(std::move(batch));
    batch.clear();
}

void cFindJob::Report(FindProblem::Kind what, const QByteArray& path, int error)
{
    FindProblem problem{what, platform::DecodeFileName(path), error};
    const std::lock_guard<std::mutex> hold(m_lock);
    m_problems.append(std::move(problem));
}

void cFindJob::Entering(const QByteArray& folder)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    m_current = folder;
}

FindResults cFindJob::TakeResults()
{
    const std::lock_guard<std::mutex> hold(m_lock);
    return std::exchange(m_results, {});
}

FindProblems cFindJob::TakeProblems()
{
    const std::lock_guard<std::mutex> hold(m_lock);
    return std::exchange(m_problems, {});
}

QString cFindJob::CurrentFolder() const
{
    QByteArray folder;
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        folder = m_current;
    }
    return platform::DecodeFileName(folder);
}

void cFindJob::WorkerEnded()
{
    // fetch_sub gives the old value, so only the worker going from 1 to 0 calls the listener.
    // Calling under the lock makes SetListener({}) wait for a running call.
    if (m_workers.fetch_sub(1) != 1)
        return;
    const std::lock_guard<std::mutex> hold(m_listenerLock);
    if (m_listener)
        m_listener();
}

void cFindJob::SetListener(std::function<void()> listener)
{
    const std::lock_guard<std::mutex> hold(m_listenerLock);
    m_listener = std::move(listener);
}
