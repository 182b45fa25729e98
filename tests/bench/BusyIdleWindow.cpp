// A window that works and rests on a known schedule, for the test of the benches' ready detector:
// shown, then busy 300 ms, idle 150 ms (shorter than the detector's idle span), busy 300 ms; the
// moment that last busy spell ends is written to the file named by the first argument. All the
// while a timer does a little work every 100 ms, as some file managers' timers do for good. In the
// last spell, threads start and end all the time, as a folder reader's do: a thread that ended
// is no end of the program.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTimer>

#include <atomic>
#include <thread>
#include <time.h>

namespace {

double seconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double monotonicSeconds()
{
    return seconds(CLOCK_MONOTONIC);
}

// Works on the window's thread for the given CPU time (on a loaded machine the spell lasts
// longer); returns the last moment it was seen working.
double spin(double cpuSeconds)
{
    const double end = seconds(CLOCK_THREAD_CPUTIME_ID) + cpuSeconds;
    volatile unsigned long sink = 0;
    double working = monotonicSeconds();
    while (seconds(CLOCK_THREAD_CPUTIME_ID) < end) {
        for (int i = 0; i < 10000; ++i)
            sink = sink + i;
        working = monotonicSeconds();
    }
    return working;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString momentFile = QString::fromLocal8Bit(argv[1]);
    QLabel window(QStringLiteral("busy, idle, busy, idle"));
    window.resize(300, 100);
    window.show();
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [] { spin(0.0002); });
    ticks.start(100);
    QTimer::singleShot(200, [] { spin(0.3); });
    QTimer::singleShot(650, [momentFile] {
        std::atomic<bool> busy{true};
        std::thread churn([&busy] {
            while (busy)
                std::thread([] {}).join();
        });
        const double ended = spin(0.3);
        busy = false;
        churn.join();
        QFile file(momentFile);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray::number(ended, 'f', 4));
    });
    return app.exec();
}
