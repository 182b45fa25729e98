// A panel and its folder tree on a share that answers every stat and listing two seconds late:
// the window goes on answering, shows "Reading...", and can be sent elsewhere or stopped meanwhile.
#include "folderbrowser/BrivoFolderBrowser.h"

#include "foldertree/BrivoFolderTreeView.h"
#include "platform/browser/BrowserControl.h"
#include "platform/core/FileName.h"
#include "platform/core/OffThread.h"
#include "platform/shell/ShellChangeHub.h"
#include "platform/shell/ShellTypes.h"
#include "platform/browser/ShellFolderView.h"
#include "tests/folderbrowser/PanelTyping.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/SlowMount.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TickGapMeter.h"
#include "tests/support/WaitUntil.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace duopane::test;

namespace {

constexpr int DelayMs = 2000;
constexpr int ResponsiveMs = 250;   // the longest pause a user does not feel as a frozen window
constexpr int Waiting = 120000;     // an upper bound only; every wait ends on what it waits for
const QString MountName = QStringLiteral("slow-share");

// Every answer the share still owed has come (and been dropped or used).
bool shareAnswered()
{
    return waitUntil([] { return platform::OffThreadRunning() == 0; }, Waiting);
}

class SlowShare : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("DUOPANE_NO_WEB_ENGINE", "1");
        ASSERT_TRUE(dir.isValid());
        base = dir.path() + u'/';
        QDir().mkpath(base + "share/sub/inner");
        QDir().mkpath(base + "local/near");
        ASSERT_TRUE(writeFile(base + "share/sub/a.txt", "a"));
        ASSERT_TRUE(writeFile(base + "share/sub/readme", "plain words"));
        ASSERT_TRUE(writeFile(base + "local/x.txt", "x"));
        hold = base + "hold";
        mount = std::make_unique<SlowMount>(base + "share", base + MountName, DelayMs, hold);
        if (!mount->mounted())
            GTEST_SKIP() << mount->skipReason().toStdString();
        slow = base + MountName + "/sub/";
        panel.resize(760, 560);
        panel.show();
        panel.Activate();
        panel.SetTreeVisible(true);
        ASSERT_TRUE(open(base + "local/"));
    }
    void TearDown() override
    {
        QFile::remove(hold);
        EXPECT_TRUE(prompt().allAnswered());
        panel.Terminate(true);
    }

    bool open(const QString& folder)
    {
        panel.NavigateTV(folder);
        return shows(folder);
    }
    bool shows(const QString& folder)
    {
        const bool ok = waitUntil([&] {
            return panel.SelFolder_URL() == folder && panel.browser()->showsFolder() && !view().model().isLoading()
                && view().model().folderPath() == folder;
        }, Waiting);
        if (!ok)
            ADD_FAILURE() << "wanted " << folder.toStdString() << ", the panel is at " << panel.SelFolder_URL().toStdString()
                          << ", the view lists " << view().model().folderPath().toStdString();
        return ok;
    }
    platform::ShellFolderView& view() { return *panel.folderView(); }
    bool readingShown() { return view().findChild<QLabel*>(QStringLiteral("lblReading"))->isVisible(); }
    // A key goes through the event loop, as a user's does: it is answered only if the loop runs.
    bool keyAnswered()
    {
        QLineEdit* edit = panel.addressBox()->lineEdit();
        const QString before = edit->text();
        edit->setFocus();
        edit->end(false);
        QApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z")));
        const bool answered = waitUntil([&] { return edit->text() == before + u'z'; }, 1000);
        edit->setText(before);
        return answered;
    }
    QStringList names()
    {
        QStringList list;
        for (int row = 0; row < view().model().rowCount(); ++row)
            list.append(view().model().name(row));
        list.sort();
        return list;
    }
    QTreeWidgetItem* nodeNamed(const QString& text)
    {
        const QList<QTreeWidgetItem*> found = panel.tree()->GetTv()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }

    TempFolder dir{QStringLiteral("/var/tmp/duopane-slowshare-XXXXXX")};
    QString base;
    QString slow;
    QString hold;   // while it exists, the share answers nothing
    std::unique_ptr<SlowMount> mount;
    BrivoFolderBrowser panel;
    TickGapMeter meter;
};

TEST_F(SlowShare, PanelAndTreeGoThereWithoutHoldingTheWindow)
{
    meter.start();
    typeAddress(panel, slow);
    EXPECT_TRUE(waitUntil([&] { return readingShown(); }, 5000)) << "no \"Reading...\" while the share is asked";
    EXPECT_TRUE(keyAnswered());
    ASSERT_TRUE(shows(slow));
    EXPECT_TRUE(waitUntil([&] { return names() == QStringList({"a.txt", "inner", "readme"}); }, Waiting)) << names().join(u',').toStdString();
    EXPECT_FALSE(readingShown());
    EXPECT_EQ(panel.tree()->SelFolder_Path, slow);
    EXPECT_EQ(panel.tree()->GetTv()->currentItem()->text(0), QStringLiteral("sub"));
    // The type of a file without an extension is read from its content, off the window's thread.
    const int readme = view().model().rowOfName(QStringLiteral("readme"));
    EXPECT_TRUE(waitUntil([&] {
        return !view().model().index(readme, platform::ShellFolderModel::TypeColumn).data().toString().isEmpty();
    }, Waiting));
    meter.stop();
    EXPECT_LT(meter.longestOwnGapMs(), ResponsiveMs) << "with the waits for a processor: " << meter.longestGapMs() << " ms";
}

// A copy into the shown folder tells of each new file; one told of while the folder is still
// being read is in the listing as well, and must be shown once.
TEST_F(SlowShare, AFileToldOfWhileTheFolderIsReadIsListedOnce)
{
    panel.NavigateTV(slow);
    ASSERT_TRUE(waitUntil([&] { return view().model().folderPath() == slow && view().model().isLoading(); }, Waiting));
    platform::ShellChangeHub::instance().notifyPaths(platform::SHCNE_CREATE, platform::EncodeFileName(slow + "a.txt"));
    ASSERT_TRUE(shows(slow));
    ASSERT_TRUE(shareAnswered());
    QApplication::processEvents();
    EXPECT_EQ(names(), QStringList({"a.txt", "inner", "readme"}));
}

TEST_F(SlowShare, LeavingTheFolderWhileItIsReadWorks)
{
    meter.start();
    typeAddress(panel, slow);
    ASSERT_TRUE(waitUntil([&] { return readingShown(); }, 5000));
    typeAddress(panel, base + "local/near");
    ASSERT_TRUE(shows(base + "local/near/"));
    EXPECT_FALSE(readingShown());
    // The slow answers that come later change nothing.
    ASSERT_TRUE(shareAnswered());
    EXPECT_EQ(panel.SelFolder_URL(), base + "local/near/");
    EXPECT_EQ(panel.tree()->SelFolder_Path, base + "local/near/");
    meter.stop();
    EXPECT_LT(meter.longestOwnGapMs(), ResponsiveMs) << "with the waits for a processor: " << meter.longestGapMs() << " ms";
}

TEST_F(SlowShare, EscStopsReadingAndTheShareCanBeEnteredAgain)
{
    meter.start();
    typeAddress(panel, slow);
    ASSERT_TRUE(waitUntil([&] { return readingShown(); }, 5000));
    view().itemView()->setFocus();
    QApplication::postEvent(view().itemView(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    EXPECT_TRUE(waitUntil([&] { return !readingShown(); }, 1000));
    ASSERT_TRUE(shareAnswered());
    EXPECT_EQ(panel.SelFolder_URL(), base + "local/");   // the stop held: nothing was opened after it
    EXPECT_TRUE(open(slow));
    meter.stop();
    EXPECT_LT(meter.longestOwnGapMs(), ResponsiveMs) << "with the waits for a processor: " << meter.longestGapMs() << " ms";
}

TEST_F(SlowShare, TheTreeReadsTheShareOffTheWindowsThread)
{
    meter.start();
    // The tree opened the way to the local folder, so the share's node is there beside it.
    QTreeWidgetItem* share = nodeNamed(MountName);
    ASSERT_NE(share, nullptr);
    panel.tree()->GetTv()->expandItem(share);
    ASSERT_EQ(share->childCount(), 1);
    EXPECT_EQ(share->child(0)->text(0), QStringLiteral("Reading..."));
    EXPECT_TRUE(panel.tree()->IsReading());
    EXPECT_TRUE(keyAnswered());
    ASSERT_TRUE(waitUntil([&] { return !panel.tree()->IsReading(); }, Waiting));
    ASSERT_EQ(share->childCount(), 1);
    EXPECT_EQ(share->child(0)->text(0), QStringLiteral("sub"));
    // Closing a branch while it is read forgets the read; opening it again reads anew.
    QTreeWidgetItem* sub = share->child(0);
    panel.tree()->GetTv()->expandItem(sub);
    EXPECT_TRUE(panel.tree()->IsReading());
    panel.tree()->GetTv()->collapseItem(sub);
    EXPECT_FALSE(panel.tree()->IsReading());
    EXPECT_EQ(sub->childCount(), 0);
    panel.tree()->GetTv()->expandItem(sub);
    ASSERT_TRUE(waitUntil([&] { return !panel.tree()->IsReading(); }, Waiting));
    ASSERT_EQ(sub->childCount(), 1);
    EXPECT_EQ(sub->child(0)->text(0), QStringLiteral("inner"));
    meter.stop();
    EXPECT_LT(meter.longestOwnGapMs(), ResponsiveMs) << "with the waits for a processor: " << meter.longestGapMs() << " ms";
}

// The folder that holds a share which answers nothing at all (a dead server), opened in the panel
// and its tree, as "/" holds the mounts: the tree lists it and the window goes on answering; the
// panel's listing and the share's own node wait for the share without holding anything else.
TEST_F(SlowShare, AFolderHoldingADeadShareOpensWithoutHoldingTheWindow)
{
    ASSERT_TRUE(writeFile(hold, "held"));
    meter.start();
    typeAddress(panel, base);
    QTreeWidgetItem* share = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (share = nodeNamed(MountName)) != nullptr; }, Waiting));
    QTreeWidgetItem* parent = share->parent();
    ASSERT_NE(parent, nullptr);
    EXPECT_TRUE(parent->isExpanded());
    EXPECT_TRUE(keyAnswered());
    EXPECT_EQ(panel.tree()->SelFolder_Path, base);
    // The share's node opens to "Reading..." and stays answerable while the share is silent.
    panel.tree()->GetTv()->expandItem(share);
    ASSERT_EQ(share->childCount(), 1);
    EXPECT_EQ(share->child(0)->text(0), QStringLiteral("Reading..."));
    EXPECT_TRUE(keyAnswered());
    meter.stop();
    EXPECT_LT(meter.longestOwnGapMs(), ResponsiveMs) << "with the waits for a processor: " << meter.longestGapMs() << " ms";

    // The server comes back: the listing and the branch arrive.
    ASSERT_TRUE(QFile::remove(hold));
    ASSERT_TRUE(shows(base));
    EXPECT_TRUE(waitUntil([&] { return names().contains(MountName); }, Waiting)) << names().join(u',').toStdString();
    ASSERT_TRUE(waitUntil([&] { return !panel.tree()->IsReading(); }, Waiting));
    ASSERT_EQ(share->childCount(), 1);
    EXPECT_EQ(share->child(0)->text(0), QStringLiteral("sub"));
}

} // namespace
