#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace duopane::test {

// What a user feels as a frozen window: a timer on the window's thread ticks every 10 ms and
// the meter keeps the longest time between two ticks. Start it, run the work (the test waits
// with the event loop running), then read longestGapMs(); a blocking call shows as a gap.
class TickGapMeter : public QObject {
public:
    explicit TickGapMeter(QObject* parent = nullptr);

    void start();
    void stop();
    qint64 longestGapMs() const;

private:
    void tick();

    QTimer m_timer;
    QElapsedTimer m_sinceLastTick;
    qint64 m_longestGapMs = 0;
};

} // namespace duopane::test
