// Folder loader: leaving a folder before its listing ends never waits for a read, even one that
// hangs the way a dead network share does; the reading thread stops after that read, nothing of
// the old listing arrives, and the next listing is whole.
#include "platform/browser/FolderLoader.h"

#include <QDir>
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

// The threads of this process.
int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Holds the second read of a folder until released (or for a minute at most, so that a test that
// waits on it fails instead of hanging), the way a dead share keeps a read waiting; every other
// read passes at once. Counts the reads.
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
    void release() { m_released = true; }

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
                    hold();
                fanotify_response response{event->fd, FAN_ALLOW};
                (void)::write(m_fd, &response, sizeof response);
                ::close(event->fd);
            }
        }
    }
    void hold()
    {
        m_holding = true;
        for (int waited = 0; !m_stop && !m_released && waited < 60000; waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        m_holding = false;
    }

    int m_fd = -1;
    std::thread m_thread;
    std::atomic_bool m_stop = false;
    std::atomic_bool m_released = false;
    std::atomic_bool m_holding = false;
    std::atomic_int m_reads = 0;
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
        const int threads = threadCount();
        loader.start(dir.path());
        ASSERT_TRUE(QTest::qWaitFor([&] { return slow.holding(); }, 60000));
        loader.cancel();
        EXPECT_TRUE(slow.holding()) << "cancel waited for the hanging read";
        const int rowsAtCancel = rows;
        slow.release();
        // The read that was waiting ends the walk; no further read of the folder was made, and
        // nothing read after the cancel arrives.
        ASSERT_TRUE(QTest::qWaitFor([&] { return threadCount() == threads; }, 60000));
        QTest::qWait(50);
        EXPECT_EQ(slow.reads(), 2);
        EXPECT_EQ(rows, rowsAtCancel);
        EXPECT_FALSE(finished);
    }
    EXPECT_LT(rows, Entries / 10);
    rows = 0;
    loader.start(dir.path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 60000));
    EXPECT_EQ(rows, Entries);
}

// A panel closed while its folder hangs: the loader goes at once, and its thread, when the read
// returns at last, finds nothing to deliver to.
TEST(FolderLoader, ALoaderDroppedDuringAHangingReadGoesAtOnce)
{
    QTemporaryDir dir;
    for (int i = 0; i < 20000; ++i) {
        QFile file(dir.filePath(QStringLiteral("f%1").arg(i)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    SlowFolderReads slow(dir.path());
    if (!slow.works())
        GTEST_SKIP() << "fanotify permission events need CAP_SYS_ADMIN";
    const int threads = threadCount();
    int delivered = 0;
    {
        auto loader = std::make_unique<platform::FolderLoader>();
        QObject::connect(loader.get(), &platform::FolderLoader::batch, [&](const auto&) { ++delivered; });
        loader->start(dir.path());
        ASSERT_TRUE(QTest::qWaitFor([&] { return slow.holding(); }, 60000));
        delivered = 0;
    }
    EXPECT_TRUE(slow.holding()) << "dropping the loader waited for the hanging read";
    slow.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return threadCount() == threads; }, 60000));
    QTest::qWait(50);
    EXPECT_EQ(delivered, 0);
}

} // namespace
