/*
 * Runs the event loop, waking at least every 50 ms, until the condition holds or the time is up.
 */
#include "tests/support/WaitUntil.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

namespace duopane::test {

bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    // The condition is checked once more after the deadline, so a last-moment success still
    // counts.
    return condition();
}

} // namespace duopane::test
