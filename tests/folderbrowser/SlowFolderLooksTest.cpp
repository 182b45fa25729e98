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
#include <QMap>

#include <gtest/gtest.h>

#include <memory>
#include <utility>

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
    bool makeFolder(const QString& name, int entries)
    {
        return makeShareFolder(base + "share/" + name, entries, [](int i) {
            return std::pair(QString::fromLatin1(i % 2 ? "f%1" : "f%1.txt").arg(i), QByteArray(i % 2 ? "" : "words"));
        });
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
        ASSERT_TRUE(makeFolder(QStringLiteral("s%1").arg(entries), entries));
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
        const QMap<QString, int> counts = askedAbout(base + "asked.log", name);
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
