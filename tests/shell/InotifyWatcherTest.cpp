// Changes by other programs reach the watcher with inotify and, where inotify is silent, by the
// folder stamp check.
#include "platform/shell/InotifyWatcher.h"

#include "platform/shell/ShellTypes.h"
#include "tests/shell/ShellTestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace platform;
using namespace duopane::test;

namespace {

struct Heard {
    quint32 event;
    QByteArray path;
};

class WatcherHarness {
public:
    WatcherHarness() : watcher([this](quint32 e, const QByteArray& a, const QByteArray&) { heard.append({e, a}); }) {}
    bool waitFor(quint32 event, const QByteArray& path, int ms)
    {
        return QTest::qWaitFor([&] {
            return std::any_of(heard.begin(), heard.end(), [&](const Heard& h) { return h.event == event && h.path == path; });
        }, ms);
    }
    int count(quint32 event) const
    {
        return int(std::count_if(heard.begin(), heard.end(), [&](const Heard& h) { return h.event == event; }));
    }

    QList<Heard> heard;
    InotifyWatcher watcher;
};

// The watcher made while no file descriptor is left, as when the inotify limits are spent.
std::unique_ptr<WatcherHarness> harnessWithoutInotify()
{
    rlimit saved {};
    ::getrlimit(RLIMIT_NOFILE, &saved);
    rlimit none = saved;
    none.rlim_cur = 0;
    ::setrlimit(RLIMIT_NOFILE, &none);
    auto harness = std::make_unique<WatcherHarness>();
    ::setrlimit(RLIMIT_NOFILE, &saved);
    return harness;
}

TEST(InotifyWatcher, AFolderMadeByAnotherProgramIsOneMkdir)
{
    QTemporaryDir dir;
    WatcherHarness h;
    ASSERT_TRUE(h.watcher.isValid());
    h.watcher.watch(bytesOf(dir.path()));
    ASSERT_EQ(QProcess::execute(QStringLiteral("mkdir"), {dir.path() + "/made"}), 0);
    EXPECT_TRUE(h.waitFor(SHCNE_MKDIR, bytesOf(dir.path() + "/made"), 5000));
    // The stamp check that follows knows inotify already told of this change.
    QTest::qWait(InotifyWatcher::PollInterval * 2 + 200);
    EXPECT_EQ(h.count(SHCNE_UPDATEDIR), 0);
    EXPECT_EQ(h.count(SHCNE_MKDIR), 1);
}

// A copy makes each file, writes it and sets its times and mode: one notice per file, not four.
// A file deleted and made again in the same stretch is still told of as made, and a change of a
// file that was there before is still told of.
TEST(InotifyWatcher, AFileMadeAndFilledIsToldOfOnce)
{
    QTemporaryDir dir;
    const QByteArray folder = bytesOf(dir.path());
    writeBytes(folder + "/old", "x");
    WatcherHarness h;
    ASSERT_TRUE(h.watcher.isValid());
    h.watcher.watch(folder);
    // All of it happens before the watcher reads: the kernel holds the events meanwhile.
    for (int i = 0; i < 100; ++i) {
        const QByteArray path = folder + "/f" + QByteArray::number(i);
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "data", 4), 4);
        ::fchmod(fd, 0644);
        ::close(fd);
    }
    ::unlink(folder + "/f0");
    writeBytes(folder + "/f0", "again");
    ::chmod(folder + "/old", 0600);
    ASSERT_TRUE(h.waitFor(SHCNE_ATTRIBUTES, folder + "/old", 5000));
    EXPECT_EQ(h.count(SHCNE_CREATE), 101);
    EXPECT_EQ(h.count(SHCNE_DELETE), 1);
    EXPECT_EQ(h.count(SHCNE_UPDATEITEM) + h.count(SHCNE_ATTRIBUTES), 1);
    EXPECT_EQ(h.heard.last().path, folder + "/old");
    const auto lastOfF0 = std::find_if(h.heard.rbegin(), h.heard.rend(), [&](const Heard& x) { return x.path == folder + "/f0"; });
    ASSERT_NE(lastOfF0, h.heard.rend());
    EXPECT_EQ(lastOfF0->event, quint32(SHCNE_CREATE));
}

TEST(InotifyWatcher, WithoutInotifyTheStampCheckStillSeesChanges)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.path() + "/doomed");
    auto h = harnessWithoutInotify();
    ASSERT_FALSE(h->watcher.isValid());
    const QByteArray folder = bytesOf(dir.path());
    h->watcher.watch(folder);
    h->watcher.watch(folder + "/doomed");
    EXPECT_TRUE(h->watcher.isWatched(folder));
    ASSERT_EQ(QProcess::execute(QStringLiteral("mkdir"), {dir.path() + "/made"}), 0);
    EXPECT_TRUE(h->waitFor(SHCNE_UPDATEDIR, folder, InotifyWatcher::PollInterval * 3));
    ASSERT_EQ(QProcess::execute(QStringLiteral("rmdir"), {dir.path() + "/doomed"}), 0);
    EXPECT_TRUE(h->waitFor(SHCNE_RMDIR, folder + "/doomed", InotifyWatcher::PollInterval * 3));
    // A folder no longer watched is no longer checked.
    h->watcher.unwatch(folder);
    h->heard.clear();
    ASSERT_EQ(QProcess::execute(QStringLiteral("mkdir"), {dir.path() + "/later"}), 0);
    QTest::qWait(InotifyWatcher::PollInterval + 500);
    EXPECT_EQ(h->count(SHCNE_UPDATEDIR), 0);
}

TEST(InotifyWatcher, AnOverflowedQueueUpdatesEveryWatchedFolder)
{
    QFile limitFile(QStringLiteral("/proc/sys/fs/inotify/max_queued_events"));
    const int limit = limitFile.open(QIODevice::ReadOnly) ? limitFile.readAll().trimmed().toInt() : 0;
    if (limit <= 0 || limit > 200000)
        GTEST_SKIP() << "inotify's queue limit is unknown or too large to fill here (" << limit << ")";
    QTemporaryDir busy;
    QTemporaryDir quiet;
    WatcherHarness h;
    ASSERT_TRUE(h.watcher.isValid());
    h.watcher.watch(bytesOf(busy.path()));
    h.watcher.watch(bytesOf(quiet.path()));
    // Each new file queues a creation and a close; nothing reads the queue meanwhile.
    for (int i = 0; i < limit / 2 + 64; ++i) {
        const int fd = ::open(QFile::encodeName(busy.path() + QStringLiteral("/f%1").arg(i)).constData(),
                              O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    // The quiet folder's stamp never changes: only the overflow can name it.
    EXPECT_TRUE(h.waitFor(SHCNE_UPDATEDIR, bytesOf(quiet.path()), 10000));
    EXPECT_TRUE(h.waitFor(SHCNE_UPDATEDIR, bytesOf(busy.path()), 10000));
}

} // namespace
