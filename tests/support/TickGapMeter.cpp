#include "tests/support/TickGapMeter.h"

namespace duopane::test {

TickGapMeter::TickGapMeter(QObject* parent) : QObject(parent)
{
    m_timer.setInterval(10);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TickGapMeter::tick);
}

void TickGapMeter::start()
{
    m_longestGapMs = 0;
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

void TickGapMeter::tick()
{
    m_longestGapMs = std::max(m_longestGapMs, m_sinceLastTick.restart());
}

} // namespace duopane::test
