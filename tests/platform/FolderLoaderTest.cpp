// Folder loader: leaving a folder before its listing ends stops the read at once, even when the
// folder reads as slowly as a network share, and the next listing is whole.
#include "platform/browser/FolderLoader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <thread>
#include <unistd.h>

namespace {

// Whether a thread of this process is asleep (blocked in the kernel, e.g. in a join).
bool asleep(pid_t tid)
{
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype end = line.lastIndexOf(')');
    return end >= 0 && line.mid(end + 2, 1) == "S";
}

// Holds the second read of a folder until the owner is asleep in a cancel, the way a slow share
// keeps a read waiting; every other read of the folder passes at once. Counts the reads.
class SlowFolderReads {
public:
    explicit SlowFolderReads(const QString& folder)
    {
        m_fd = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY);
        if (m_fd < 0)
            return;
        if (::fanotify_mark(m_fd, FAN_MARK_ADD, FAN_ACCESS_PERM | FAN_ONDIR, AT_FDCWD,
                            QFile::encodeName(folder).constData()) != 0) {
            ::close(m_fd);
            m_fd = -1;
            return;
        }
        m_thread = std::thread([this] { answer(); });
    }
    ~SlowFolderReads()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool works() const { return m_fd >= 0; }
    int reads() const { return m_reads; }
    bool holding() const { return m_holding; }
    // The thread that will cancel; the held read passes once that thread is asleep after this.
    void cancellingFrom(pid_t tid) { m_canceller = tid; }

private:
    void answer()
    {
        while (!m_stop) {
            pollfd ready{m_fd, POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0)
                continue;
            alignas(fanotify_event_metadata) char buffer[4096];
            const ssize_t size = ::read(m_fd, buffer, sizeof buffer);
            auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
            for (ssize_t left = size; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
                if (++m_reads == 2)
                    holdUntilCancelling();
                fanotify_response response{event->fd, FAN_ALLOW};
                (void)::write(m_fd, &response, sizeof response);
                ::close(event->fd);
            }
        }
    }
    void holdUntilCancelling()
    {
        m_holding = true;
        while (!m_stop && !(m_canceller && asleep(m_canceller)))
            std::this_thread::yield();
        m_holding = false;
    }

    int m_fd = -1;
    std::thread m_thread;
    std::atomic_bool m_stop = false;
    std::atomic_bool m_holding = false;
    std::atomic_int m_reads = 0;
    std::atomic<pid_t> m_canceller = 0;
};

TEST(FolderLoader, CancelStopsASlowReadAndTheNextLoadIsWhole)
{
    // Some thousand entries a read, so the whole folder takes about forty reads.
    constexpr int Entries = 40000;
    QTemporaryDir dir;
    for (int i = 0; i < Entries; ++i) {
        QFile file(dir.filePath(QStringLiteral("f%1").arg(i)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    platform::FolderLoader loader;
    int rows = 0;
    bool finished = false;
    QObject::connect(&loader, &platform::FolderLoader::batch, [&](const auto& entries) { rows += entries.size(); });
    QObject::connect(&loader, &platform::FolderLoader::finished, [&](bool ok) { finished = ok; });
    {
        SlowFolderReads slow(dir.path());
        if (!slow.works())
            GTEST_SKIP() << "fanotify permission events need CAP_SYS_ADMIN";
        loader.start(dir.path());
        ASSERT_TRUE(QTest::qWaitFor([&] { return slow.holding(); }, 60000));
        slow.cancellingFrom(::gettid());
        loader.cancel();
        // The read that was waiting ends the walk; no further read of the folder was made.
        EXPECT_EQ(slow.reads(), 2);
    }
    EXPECT_LT(rows, Entries / 10);
    rows = 0;
    loader.start(dir.path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 60000));
    EXPECT_EQ(rows, Entries);
}

} // namespace
