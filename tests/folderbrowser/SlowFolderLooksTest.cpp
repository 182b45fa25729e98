// A panel with its tree opening folders of a share that answers every look late and writes down
// what it was asked (slowfs): each entry is looked at once, whatever the panel, its tree and its
// status line make of the folder; only the rows drawn are looked at again, for their types.
#include "folderbrowser/BrivoFolderBrowser.h"

#include "foldertree/BrivoFolderTreeView.h"
#include "platform/browser/BrowserControl.h"
#include "platform/browser/ShellFolderView.h"
#include "platform/core/OffThread.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/SlowMount.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitUntil.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

#include <memory>

using namespace duopane::test;

namespace {

constexpr int Waiting = 120000;   // an upper bound only; every wait ends on what it waits for

class SlowFolderLooks : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("DUOPANE_NO_WEB_ENGINE", "1");
        ASSERT_TRUE(dir.isValid());
        base = dir.path() + u'/';
        QDir().mkpath(base + "share");
        QDir().mkpath(base + "local");
    }
    void TearDown() override
    {
        panel.reset();
        if (mount)
            mount->unmount();
        EXPECT_TRUE(prompt().allAnswered());
    }

    // Files named as the peers' benches name them (no extension, their type read from their
    // content), some with one, and every eighth entry a folder.
    void makeFolder(const QString& name, int entries)
    {
        const QString folder = base + "share/" + name + u'/';
        QDir().mkpath(folder);
        for (int i = 0; i < entries; ++i) {
            if (i % 8 == 7)
                ASSERT_TRUE(QDir().mkdir(folder + QStringLiteral("d%1").arg(i)));
            else
                ASSERT_TRUE(writeFile(folder + QString::fromLatin1(i % 2 ? "f%1" : "f%1.txt").arg(i), i % 2 ? "" : "words"));
        }
    }
    // How often the share was asked about each entry of a folder.
    QMap<QString, int> asked(const QString& name) const
    {
        QFile file(base + "asked.log");
        QMap<QString, int> counts;
        if (!file.open(QIODevice::ReadOnly))
            return counts;
        const QByteArray prefix = ("getattr /" + name + u'/').toUtf8();
        for (const QByteArray& line : file.readAll().split('\n'))
            if (line.startsWith(prefix) && !line.mid(prefix.size()).contains('/'))
                ++counts[QString::fromUtf8(line.mid(prefix.size()))];
        return counts;
    }
    platform::ShellFolderView& view() { return *panel->folderView(); }
    // Shown whole, and every answer the panel and its tree asked the share for has come.
    bool showsAll(const QString& folder, int rows)
    {
        return waitUntil([&] {
            return panel->SelFolder_URL() == folder && !view().model().isLoading() && view().model().folderPath() == folder
                && view().model().rowCount() == rows && !panel->tree()->IsReading() && platform::OffThreadRunning() == 0;
        }, Waiting);
    }

    TempFolder dir{QStringLiteral("/var/tmp/duopane-slowlooks-XXXXXX")};
    QString base;
    std::unique_ptr<SlowMount> mount;
    std::unique_ptr<BrivoFolderBrowser> panel;
};

TEST_F(SlowFolderLooks, EachEntryIsLookedAtOnceAndDrawnRowsOnceMore)
{
    const QList<int> sizes = {40, 3000};
    for (int entries : sizes)
        makeFolder(QStringLiteral("s%1").arg(entries), entries);
    // The share keeps attributes, as NFS and sshfs do: each stat of an entry is one line of the log.
    mount = std::make_unique<SlowMount>(base + "share", base + "mnt", 1, QString(), base + "asked.log", 60000);
    if (!mount->mounted())
        GTEST_SKIP() << mount->skipReason().toStdString();
    panel = std::make_unique<BrivoFolderBrowser>();
    panel->resize(760, 560);
    panel->show();
    panel->Activate();
    panel->SetTreeVisible(true);
    panel->SwitchView(1);
    panel->NavigateTV(base + "local/");
    ASSERT_TRUE(showsAll(base + "local/", 0));
    for (int entries : sizes) {
        SCOPED_TRACE(entries);
        const QString name = QStringLiteral("s%1").arg(entries);
        panel->NavigateTV(base + "mnt/" + name + u'/');
        ASSERT_TRUE(showsAll(base + "mnt/" + name + u'/', entries));
        const QMap<QString, int> counts = asked(name);
        EXPECT_EQ(counts.size(), entries) << "every entry is looked at";
        int looks = 0;
        for (int n : counts)
            looks += n;
        // The rows the view has drawn are looked at again for their types: as many as fit.
        const int drawn = std::min(entries, view().itemView()->viewport()->height() / 10 + 1);
        EXPECT_LE(looks, entries + 3 * drawn) << looks << " looks at " << entries << " entries";
    }
}

} // namespace
