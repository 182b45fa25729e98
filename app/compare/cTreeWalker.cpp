/*
 * Walks one folder tree on a worker thread in 20 ms slices, checking the atomic stop flag between
 * slices and copying the current folder under the mutex for readers on the window's thread. The
 * items are sorted only when no stop came.
 */
#include "app/compare/cTreeWalker.h"

#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QThread>

namespace {

// How long the thread reads before it looks at the stop flag and tells where it is.
constexpr int SliceMs = 20;

} // namespace

cTreeWalker::cTreeWalker(QObject* parent)
    : QObject(parent)
{
}

cTreeWalker::~cTreeWalker()
{
    Stop();
    Wait();
}

void cTreeWalker::Begin(const QString& root, const QString& pattern, bool recurse)
{
    // Any earlier thread must end before m_walk is begun again, as that thread still reads it.
    Stop();
    Wait();
    m_stop = false;
    m_walk.Begin(root, pattern, recurse);
    noteFolder();
    m_thread.reset(QThread::create([this] { run(); }));
    connect(m_thread.get(), &QThread::finished, this, &cTreeWalker::Finished);
    m_thread->start();
}

void cTreeWalker::Wait()
{
    if (m_thread)
        m_thread->wait();
}

bool cTreeWalker::Running() const
{
    return m_thread && !m_thread->isFinished();
}

QString cTreeWalker::CurrentFolder() const
{
    const QMutexLocker locker(&m_lock);
    return m_current;
}

void cTreeWalker::run()
{
    while (!m_stop && m_walk.Step(QDeadlineTimer(SliceMs)))
        noteFolder();
    if (!m_stop)
        m_walk.SortItems();
}

void cTreeWalker::noteFolder()
{
    const QMutexLocker locker(&m_lock);
    m_current = m_walk.CurrentFolder();
}
