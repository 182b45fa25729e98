// The progress window on its own and during a real ZIP run.
#include "archiver/ArcRunWindows.h"
#include "archiver/engine/mZip.h"
#include "archiver/fArcPassword.h"
#include "archiver/fArcProgress.h"
#include "platform/prompt/SystemMessageBox.h"

#include "tests/archiver/ArchiveFixture.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/WaitUntil.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <optional>

using namespace duopane::test;
using platform::QuestionKind;

namespace {

// Dereferences findChild directly; a missing label crashes the test.
QString label(fArcProgress& w, const char* name)
{
    return w.findChild<QLabel*>(QLatin1String(name))->text();
}

// The password callback has no handle to the window ArcRunWindows made, so it searches the visible
// top-level widgets; returns null if none is shown.
fArcProgress* shownProgressWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* progress = qobject_cast<fArcProgress*>(w); progress && progress->isVisible())
            return progress;
    return nullptr;
}

// The window has no close button, so Cancel is the only way out; it starts with empty labels, the
// bar at 0 and focus on Cancel.
TEST(fArcProgressTest, OpensEmptyWithCancelFirst)
{
    fArcProgress window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Progress"));
    // Checks that the close-button hint is missing from the flags.
    EXPECT_FALSE(window.windowFlags() & Qt::WindowCloseButtonHint);
    for (const char* name : {"lblDir", "lblFile", "lblSize", "lblSummary"})
        EXPECT_TRUE(label(window, name).isEmpty()) << name;
    EXPECT_EQ(window.findChild<QProgressBar*>(QStringLiteral("pBar1"))->value(), 0);
    auto* cancel = window.findChild<QPushButton*>(QStringLiteral("cmdCancel"));
    EXPECT_EQ(cancel->text(), QStringLiteral("&Cancel"));
    EXPECT_EQ(window.focusWidget(), cancel);
    EXPECT_FALSE(window.Canceled());
}

TEST(fArcProgressTest, PercentInTheCaptionAndKilobytesProcessed)
{
    fArcProgress window;
    window.SetCaption(QStringLiteral("pack.zip"));
    auto* bar = window.findChild<QProgressBar*>(QStringLiteral("pBar1"));
    // value and max go to SetPrg1 as given; caption and size are the texts expected after that
    // call.
    struct Step {
        qint64 value, max;
        const char* caption;
        const char* size;
    };
    // Traced: 1 MiB of 2 MiB is 50 % and "1,024/2,048"; -1 as max keeps 2 MiB; 1,028 KB of 2,048
    // is still 50 %, so the size text stays "1,024"; -1 as value keeps 1,028 KB, and max 4 MiB
    // makes it 25 %.
    const Step steps[] = {
        {0, 2048 * 1024, "0 % pack.zip", "0/2,048 KBytes processed"},
        {1024 * 1024, -1, "50 % pack.zip", "1,024/2,048 KBytes processed"},
        // The same percentage leaves the texts as they were.
        {1024 * 1024 + 4096, 0, "50 % pack.zip", "1,024/2,048 KBytes processed"},
        {-1, 4096 * 1024, "25 % pack.zip", "1,028/4,096 KBytes processed"},
        // Beyond what the bar counts in int: scaled, the same share.
        {3LL << 30, 6LL << 30, "50 % pack.zip", "3,145,728/6,291,456 KBytes processed"},
    };
    // Steps run in order because a -1 or 0 argument keeps the previous value or maximum.
    for (const Step& s : steps) {
        window.SetPrg1(s.value, s.max);
        EXPECT_EQ(window.windowTitle(), QLatin1String(s.caption));
        EXPECT_EQ(label(window, "lblSize"), QLatin1String(s.size));
    }
    // 3 GiB is 3,221,225,472 bytes, past the 2,147,483,647 a QProgressBar int holds; the bar is
    // scaled but still half full.
    EXPECT_EQ(bar->maximum() / 2, bar->value());
}

// A later empty Summary leaves the earlier text, shown lowercased.
TEST(fArcProgressTest, SummaryActionAndCancel)
{
    fArcProgress window;
    window.show();
    window.Summary(QStringLiteral("3 Files Added"));
    window.Summary(QString());
    EXPECT_EQ(label(window, "lblSummary"), QStringLiteral("3 files added"));
    window.SetAction(QStringLiteral("Adding... "));
    EXPECT_EQ(window.findChild<QGroupBox*>(QStringLiteral("fraAction"))->title(), QStringLiteral("Adding... "));
    window.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
    EXPECT_TRUE(window.Canceled());
    // Cancel both records the request and hides the window.
    EXPECT_FALSE(window.isVisible());
}

class ProgressRunTest : public ArchiveFixture {
protected:
    void SetUp() override
    {
        // Every test zips the same sample tree under src.
        ArchiveFixture::SetUp();
        makeSampleTree(QStringLiteral("src"));
    }
    void TearDown() override
    {
        EXPECT_TRUE(prompt().allAnswered());
        ArchiveFixture::TearDown();
    }
    // Runs the ZIP command on the sample tree through the windows, on a worker; its outcome.
    std::optional<common::Status> runZip(ArcRunWindows& windows, const QString& command, const QString& archive)
    {
        // Filled by the completion callback; empty means the run never reported an end.
        std::optional<common::Status> ended;
        // The worker gets the ArcRunUi, so mZip reports progress and asks its questions through
        // these windows; the callback passes the final status.
        windows.Run([this, command, archive](ArcRunUi& ui) {
            // The list holds CRLF-separated names relative to src/, the folder given to mZip.
            return mZip::run(command, path(archive), path(QStringLiteral("src/")), list, &ui);
        }, QStringLiteral("Zip Message"), [&ended](const common::Status& status) { ended = status; });
        // waitUntil gives up after a while; on timeout this fails and nullopt is returned.
        EXPECT_TRUE(waitUntil([&ended] { return ended.has_value(); }));
        return ended;
    }
    const QString list = QStringLiteral("docs\r\nreadme.txt\r\nempty.dat");
};

// After the run the window still exists but is hidden; its title ended as "<percent> % p.zip", it
// stayed on top, and lblSize shows 2/2 because 2,275 bytes truncate to 2 KB.
TEST_F(ProgressRunTest, ShownOnTopDuringTheRunAndClosedAfterIt)
{
    ArcRunWindows windows;
    const std::optional<common::Status> ended = runZip(windows, QStringLiteral("a -r -l6"), QStringLiteral("p.zip"));
    ASSERT_TRUE(ended && *ended);
    ASSERT_NE(windows.Progress(), nullptr);
    EXPECT_TRUE(windows.Progress()->windowTitle().endsWith(QLatin1String(" % p.zip")))
        << qPrintable(windows.Progress()->windowTitle());
    EXPECT_TRUE(windows.Progress()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(windows.Progress()->isVisible());
    EXPECT_EQ(windows.Progress()->findChild<QLabel*>(QStringLiteral("lblSize"))->text(), QStringLiteral("2/2 KBytes processed"));  // 2,275 bytes, all of them
    // The zip tool tests the archive, so the run wrote a readable file.
    EXPECT_EQ(run(QStringLiteral("unzip"), {QStringLiteral("-tq"), path(QStringLiteral("p.zip"))}), 0);
}

TEST_F(ProgressRunTest, CancelStopsTheLibrary)
{
    // The run asks for the password first: the user presses Cancel in the progress window, then
    // answers, and the library stops at its next file.
    prompt().expect(QuestionKind::Modal, QStringLiteral("Password"), [](const platform::Question& q) {
        // A visible progress window here shows it is on screen before the library asks for the
        // password.
        fArcProgress* progress = shownProgressWindow();
        EXPECT_NE(progress, nullptr);
        if (progress)
            progress->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
        // The cast is not checked; a question from any other window would crash here.
        auto* window = qobject_cast<fArcPassword*>(q.window);
        window->findChild<QLineEdit*>(QStringLiteral("txtPassword"))->setText(QStringLiteral("secret"));
        window->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        return platform::Answer {window->result(), {}};
    });
    // Queued after the password answer; the library's stop message comes second and is
    // acknowledged with OK.
    prompt().expect(QuestionKind::SystemMessageBox, QStringLiteral("User Interrupted Or Abnormal Termination"), platform::IDOK);
    ArcRunWindows windows;
    const std::optional<common::Status> ended = runZip(windows, QStringLiteral("m -r -p -l6"), QStringLiteral("c.zip"));
    ASSERT_TRUE(ended.has_value());
    // A cancelled run ends with a false status.
    EXPECT_FALSE(*ended);
    ASSERT_NE(windows.Progress(), nullptr);
    EXPECT_TRUE(windows.Progress()->Canceled());
    EXPECT_FALSE(exists(QStringLiteral("c.zip")));
    // No c.zip exists and the source tree still holds its four files.
    EXPECT_EQ(filesBelow(path(QStringLiteral("src"))).size(), 4);
}

} // namespace
