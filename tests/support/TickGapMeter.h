#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace duopane::test {

// What a user feels as a frozen window: a timer on the window's thread ticks every 10 ms and
// the meter keeps the longest time between two ticks. Start it, run the work (the test waits
// with the event loop running), then read longestGapMs(); a blocking call shows as a gap.
// longestOwnGapMs() leaves out the time the thread was ready to run but waited for a processor
// (the kernel's run-queue delay), which on a machine loaded by others is no fault of the code;
// where the kernel does not tell it, it is the same as longestGapMs().
class TickGapMeter : public QObject {
public:
    explicit TickGapMeter(QObject* parent = nullptr);

    void start();
    void stop();
    qint64 longestGapMs() const;
    qint64 longestOwnGapMs() const;

private:
    void tick();

    QTimer m_timer;
    QElapsedTimer m_sinceLastTick;
    qint64 m_longestGapMs = 0;
    qint64 m_longestOwnGapMs = 0;
    qint64 m_runDelayNs = 0;
};

} // namespace duopane::test
