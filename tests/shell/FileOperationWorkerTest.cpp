// The file operation's work runs off the window's thread: the window keeps answering during a long
// copy, Cancel ends a copy at once, and a question asked in the middle still reaches the user.
#include "platform/shell/FileOpProgress.h"
#include "platform/shell/FileOperation.h"
#include "platform/shell/ShellTypes.h"
#include "platform/ui/shell/FileProgressDialog.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TickGapMeter.h"
#include "tests/support/WaitUntil.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using namespace platform;
using namespace duopane::test;

namespace {

class FileOperationWorkerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(src.isValid() && dst.isValid());
        s = bytesOf(src.path());
        d = bytesOf(dst.path());
        // The real progress window, shown at once, so what it is told is paid for on the window's thread.
        FileOpUi::setProgressFactory([this] {
            auto window = std::make_unique<FileProgressDialog>();
            window->setShowDelay(0);
            shown = window.get();
            return window;
        });
    }
    void TearDown() override
    {
        FileOpUi::setProgressFactory({});
        EXPECT_TRUE(prompt().allAnswered());
    }

    void makeFiles(const QByteArray& folder, int count, int size)
    {
        ::mkdir(folder, 0755);
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(writeBytes(folder + "/f" + QByteArray::number(i), pattern(size, char(i))));
    }

    QTemporaryDir src;
    QTemporaryDir dst;
    QByteArray s;
    QByteArray d;
    FileProgressDialog* shown = nullptr;
};

TEST_F(FileOperationWorkerTest, TheWindowKeepsAnsweringWhileTwoThousandFilesAreCopied)
{
    makeFiles(s + "/tree", 2000, 16 << 10);
    {
        // The first window a process shows loads its fonts; the program has done that long before.
        FileProgressDialog warm;
        warm.show();
    }
    TickGapMeter meter;
    meter.start();
    const FileOpResult result = runFileOperation({FO_COPY, {src.path() + "/tree"}, dst.path(), FOF_NOCONFIRMATION});
    meter.stop();
    ASSERT_TRUE(result.ok());
    EXPECT_EQ(result.itemsDone, 2000);
    EXPECT_EQ(QDir(dst.path() + "/tree").entryList(QDir::Files).size(), 2000);
    EXPECT_EQ(readBytes(d + "/tree/f1999"), pattern(16 << 10, char(1999)));
    EXPECT_LT(meter.longestOwnGapMs(), 250) << "longest gap with waits for a processor: " << meter.longestGapMs() << " ms";
}

TEST_F(FileOperationWorkerTest, CancelEndsALargeCopyAtOnceAndLeavesNoPartialFile)
{
    ASSERT_TRUE(makeSparse(s + "/large", qint64(1) << 30));
    // Cancel is pressed in the progress window as soon as the copy has begun writing.
    QElapsedTimer sincePress;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (shown && !leftovers(dst.path()).isEmpty() && !sincePress.isValid()) {
            shown->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
            sincePress.start();
        }
    });
    watch.start();
    const FileOpResult result = runFileOperation({FO_COPY, {src.path() + "/large"}, dst.path(), FOF_NOCONFIRMATION});
    const qint64 tookMs = sincePress.isValid() ? sincePress.elapsed() : -1;
    watch.stop();
    ASSERT_GE(tookMs, 0) << "the copy ended before Cancel could be pressed";
    EXPECT_LT(tookMs, 1000) << "the operation went on after Cancel";
    EXPECT_EQ(result.code, FileOpResult::Cancelled);
    EXPECT_TRUE(result.aborted);
    EXPECT_FALSE(existsBytes(d + "/large"));
    // A worker that is still finishing its chunk removes its temporary file when its call returns.
    EXPECT_TRUE(waitUntil([&] { return leftovers(dst.path()).isEmpty(); }, 10000));
}

TEST_F(FileOperationWorkerTest, AQuestionInTheMiddleOfACopyIsAskedOnTheWindowsThreadAndFollowed)
{
    makeFiles(s + "/tree", 300, 4 << 10);
    ::mkdir(d + "/tree", 0755);
    for (const char* name : {"/tree/f150", "/tree/f151"})
        writeBytes(d + name, "kept");
    // The folder is merged; of the two clashing files the first is answered No (kept), the second
    // Yes; the files before and after them arrive.
    int onWindowThread = 0;
    prompt().expect(QuestionKind::FileConflict, "already contains a folder named 'tree'", [&](const Question&) {
        onWindowThread += QThread::currentThread() == qApp->thread();
        return Answer{0, {}};
    });
    for (int answer : {2, 0}) {
        prompt().expect(QuestionKind::FileConflict, "already contains a file named 'f15", [&, answer](const Question&) {
            onWindowThread += QThread::currentThread() == qApp->thread();
            return Answer{answer, {}};
        });
    }
    const FileOpResult result = runFileOperation({FO_COPY, {src.path() + "/tree"}, dst.path(), 0});
    EXPECT_EQ(onWindowThread, 3);
    EXPECT_TRUE(result.aborted) << "a clash answered No counts as declined";
    EXPECT_EQ(result.itemsDone, 299);
    EXPECT_EQ(QDir(dst.path() + "/tree").entryList(QDir::Files).size(), 300);
    const QByteArray kept = readBytes(d + "/tree/f150") == "kept" ? "/tree/f150" : "/tree/f151";
    const QByteArray replaced = kept == "/tree/f150" ? "/tree/f151" : "/tree/f150";
    EXPECT_EQ(readBytes(d + kept), QByteArray("kept"));
    EXPECT_EQ(readBytes(d + replaced), readBytes(s + replaced));
    EXPECT_EQ(readBytes(d + "/tree/f0"), pattern(4 << 10, 0));
    // Yes to all answers every clash that follows.
    for (const char* name : {"/tree/f3", "/tree/f4", "/tree/f5"})
        writeBytes(d + name, "old");
    prompt().expect(QuestionKind::FileConflict, "already contains a folder named 'tree'", 1);
    EXPECT_TRUE(runFileOperation({FO_COPY, {src.path() + "/tree"}, dst.path(), 0}).ok());
    for (const char* name : {"/tree/f3", "/tree/f4", "/tree/f5", "/tree/f150", "/tree/f151"})
        EXPECT_EQ(readBytes(d + name), readBytes(s + name)) << name;
}

} // namespace
