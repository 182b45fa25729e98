// A folder on a share (slowfs, which answers every look late and writes down what it was asked):
// the loader looks at each entry once, several looks wait on the share at the same time, and what
// it lists is what a look at the same folder on the local disk gives.
#include "platform/browser/FolderLoader.h"
#include "platform/core/FolderListing.h"
#include "tests/support/SlowMount.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <sys/syscall.h>

using namespace duopane::test;

namespace {

constexpr int Waiting = 120000;   // an upper bound only; every wait ends on what it waits for

struct Listing {
    QMap<QString, platform::FolderEntry> entries;
    bool finished = false;
    bool ok = false;
};

// Lists a folder with a loader, as the folder view does.
class Load {
public:
    explicit Load(const QString& folder)
    {
        QObject::connect(&m_loader, &platform::FolderLoader::batch, [this](const QList<platform::FolderEntry>& entries) {
            for (const platform::FolderEntry& entry : entries)
                m_listing.entries.insert(entry.name, entry);
        });
        QObject::connect(&m_loader, &platform::FolderLoader::finished, [this](bool ok) {
            m_listing.finished = true;
            m_listing.ok = ok;
        });
        m_loader.start(folder);
    }
    const Listing& listing() const { return m_listing; }
    bool finish() { return waitUntil([this] { return m_listing.finished; }, Waiting); }

private:
    platform::FolderLoader m_loader;
    Listing m_listing;
};

// How many of this process's threads are in a statx call right now.
int threadsInStatx()
{
    int count = 0;
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& task : tasks) {
        QFile file(QStringLiteral("/proc/self/task/%1/syscall").arg(task));
        if (file.open(QIODevice::ReadOnly) && file.readAll().split(' ').value(0).toLong() == SYS_statx)
            ++count;
    }
    return count;
}

class ShareFolderRead : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        base = dir.path() + u'/';
        QDir().mkpath(base + "share");
        log = base + "asked.log";
    }
    void TearDown() override
    {
        if (mount)
            mount->unmount();
    }

    // A folder of the share with files of different sizes and, every eighth entry, a folder.
    bool makeFolder(const QString& name, int entries)
    {
        return makeShareFolder(base + "share/" + name, entries,
                               [](int i) { return std::pair(QStringLiteral("f%1").arg(i), QByteArray(i % 13, 'x')); });
    }
    // The share keeps attributes for a minute, as NFS and sshfs keep them for seconds: each stat
    // of an entry is one lookup of its name, one line of the log.
    bool mountShare(int delayMs)
    {
        mount = std::make_unique<SlowMount>(base + "share", base + "mnt", delayMs, QString(), log, 60000);
        return mount->mounted();
    }
    QString onShare(const QString& name) const { return base + "mnt/" + name + u'/'; }
    TempFolder dir{QStringLiteral("/var/tmp/duopane-sharefolder-XXXXXX")};
    QString base;
    QString log;
    std::unique_ptr<SlowMount> mount;
};

TEST_F(ShareFolderRead, EachEntryIsLookedAtOnce)
{
    const QList<int> sizes = {1, 40, 700, 3000};
    for (int entries : sizes)
        ASSERT_TRUE(makeFolder(QStringLiteral("s%1").arg(entries), entries));
    if (!mountShare(1))
        GTEST_SKIP() << mount->skipReason().toStdString();
    for (int entries : sizes) {
        SCOPED_TRACE(entries);
        const QString name = QStringLiteral("s%1").arg(entries);
        Load load(onShare(name));
        ASSERT_TRUE(load.finish());
        EXPECT_TRUE(load.listing().ok);
        ASSERT_EQ(load.listing().entries.size(), entries);
        const platform::FolderEntry& last = load.listing().entries.last();
        EXPECT_EQ(last.folder, last.name.startsWith(u'd'));
        const QMap<QString, int> counts = askedAbout(log, name);
        EXPECT_EQ(counts.size(), entries) << "every entry is looked at";
        int looks = 0;
        for (int n : counts)
            looks += n;
        EXPECT_EQ(looks, entries) << "one look at each entry";
    }
}

TEST_F(ShareFolderRead, SeveralLooksWaitOnTheShareAtOnce)
{
    constexpr int Entries = 64;
    ASSERT_TRUE(makeFolder(QStringLiteral("wide"), Entries));
    if (!mountShare(300))
        GTEST_SKIP() << mount->skipReason().toStdString();
    Load load(onShare(QStringLiteral("wide")));
    // Each look waits 300 ms for the share, so whatever looks there are are nearly always seen
    // waiting; looks made one after the other would never be seen two at a time.
    int most = 0;
    EXPECT_TRUE(waitUntil([&] {
        most = std::max(most, threadsInStatx());
        return load.listing().finished;
    }, Waiting));
    EXPECT_GE(most, 4) << "looks waiting on the share at the same time";
    EXPECT_EQ(load.listing().entries.size(), Entries);
}

TEST_F(ShareFolderRead, TheShareListsWhatTheLocalDiskDoes)
{
    const QString folder = base + "share/kinds/";
    QDir().mkpath(folder + "inner");
    ASSERT_TRUE(writeFile(folder + "file.txt", "twelve bytes"));
    ASSERT_TRUE(QFile::link("file.txt", folder + "to-file"));
    ASSERT_TRUE(QFile::link("inner", folder + "to-inner"));
    ASSERT_TRUE(QFile::link("nowhere", folder + "dangling"));
    if (!mountShare(1))
        GTEST_SKIP() << mount->skipReason().toStdString();
    Load load(onShare(QStringLiteral("kinds")));
    ASSERT_TRUE(load.finish());
    QMap<QString, platform::FolderEntry> local;
    ASSERT_TRUE(platform::ListFolder(folder, [&](const platform::FolderEntry& entry) { local.insert(entry.name, entry); }));
    ASSERT_EQ(load.listing().entries.keys(), local.keys());
    for (const platform::FolderEntry& want : local) {
        SCOPED_TRACE(want.name.toStdString());
        const platform::FolderEntry& got = load.listing().entries.value(want.name);
        EXPECT_EQ(got.folder, want.folder);
        EXPECT_EQ(got.linkedFolder, want.linkedFolder);
        EXPECT_EQ(got.link, want.link);
        EXPECT_EQ(got.size, want.size);
        EXPECT_EQ(got.ownSize, want.ownSize);
        EXPECT_EQ(got.modified, want.modified);
    }
    EXPECT_EQ(load.listing().entries.value("to-file").size, 12u);
    EXPECT_TRUE(load.listing().entries.value("to-inner").linkedFolder);
}

} // namespace
