/*
 * Measures stalls on the owning thread's event loop. A 10 ms timer calls tick(), which records the
 * time since the previous tick. tick() also reads the thread's cumulative run-queue wait and
 * subtracts its growth to get the thread's own share of the gap. start() resets the maxima and
 * takes a baseline; stop() takes one last tick so a gap still open is counted.
 */
#include "tests/support/TickGapMeter.h"

#include <QFile>

namespace duopane::test {

namespace {

// Nanoseconds this thread has waited on a run queue so far; 0 where the kernel does not say.
qint64 runQueueDelayNs()
{
    // The second field of schedstat is the time spent waiting on a run queue, in nanoseconds.
    QFile file(QStringLiteral("/proc/thread-self/schedstat"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = file.readAll().split(' ');
    return fields.size() >= 2 ? fields.at(1).trimmed().toLongLong() : 0;
}

} // namespace

TickGapMeter::TickGapMeter(QObject* parent) : QObject(parent)
{
    m_timer.setInterval(10);
    // A precise timer keeps Qt from coarsening the 10 ms interval.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TickGapMeter::tick);
}

void TickGapMeter::start()
{
    m_longestGapMs = 0;
    m_longestOwnGapMs = 0;
    m_runDelayNs = runQueueDelayNs();
    m_sinceLastTick.start();
    m_timer.start();
}

void TickGapMeter::stop()
{
    tick();
    m_timer.stop();
}

qint64 TickGapMeter::longestGapMs() const
{
    return m_longestGapMs;
}

qint64 TickGapMeter::longestOwnGapMs() const
{
    return m_longestOwnGapMs;
}

void TickGapMeter::tick()
{
    const qint64 gap = m_sinceLastTick.restart();
    const qint64 runDelay = runQueueDelayNs();
    // For an 80 ms gap with run-queue time up 50,000,000 ns, waited is 50 and the own gap 30.
    // min() keeps the own gap from going below zero.
    const qint64 waited = std::max<qint64>(0, runDelay - m_runDelayNs) / 1000000;
    m_runDelayNs = runDelay;
    m_longestGapMs = std::max(m_longestGapMs, gap);
    m_longestOwnGapMs = std::max(m_longestOwnGapMs, gap - std::min(gap, waited));
}

} // namespace duopane::test
