// The shell's own windows: the progress window's Cancel stops a running copy; the question
// window answers with the index of the button pressed; every picture index has a picture.
#include "platform/shell/FileOpProgress.h"
#include "platform/shell/FileOperation.h"
#include "platform/shell/ShellTypes.h"
#include "platform/shell/SystemImageIndex.h"
#include "platform/ui/shell/FileProgressDialog.h"
#include "platform/ui/shell/FileQuestionDialog.h"
#include "platform/ui/shell/ShellDialogs.h"
#include "platform/ui/shell/SystemImageList.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/ScriptedPrompt.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace platform;
using namespace duopane::test;

namespace {

// Eight files of 16 << 20 = 16777216 bytes each make the copy long. The factory clicks Cancel
// before it hands the window to the engine, so the cancel is already pending when the work starts.
TEST(ShellDialogs, CancelInTheProgressWindowStopsTheCopy)
{
    installShellDialogs();
    QTemporaryDir src, dst;
    const QByteArray s = bytesOf(src.path());
    for (int i = 0; i < 8; ++i)
        writeBytes(s + "/f" + QByteArray::number(i), pattern(16 << 20, char(i)));
    // The user presses Cancel in the window the engine opened for this operation.
    bool pressed = false;
    FileOpUi::setProgressFactory([&] {
        auto dialog = std::make_unique<FileProgressDialog>();
        dialog->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
        pressed = true;
        return dialog;
    });
    // The wildcard names all eight files. FOF_NOCONFIRMATION keeps a question window from stopping
    // the run before the cancel is seen.
    const FileOpResult result = runFileOperation({FO_COPY, {src.path() + "/f*"}, dst.path(), FOF_NOCONFIRMATION});
    FileOpUi::setProgressFactory({});
    ASSERT_TRUE(pressed);
    EXPECT_TRUE(result.aborted);
    // The test expects fewer than eight files rather than none, since some files may be done
    // before the cancel is noticed. It also expects no half-written .dpx- names to be left.
    EXPECT_LT(QDir(dst.path()).entryList(QDir::Files).size(), 8);
    EXPECT_TRUE(leftovers(dst.path()).isEmpty());
}

// A show delay of 0 lets the counting call show the window at once. The share in the caption
// follows bytes, not items: 1 << 20 of 3 << 20 bytes gives 33 %, while 400 of 1300 items would
// give 30 %.
TEST(ShellDialogs, TheProgressWindowTellsTheCountBeforeTheWork)
{
    FileProgressDialog dialog;
    dialog.setShowDelay(0);
    auto* status = dialog.findChild<QLabel*>(QStringLiteral("lblStatus"));
    dialog.counting(QStringLiteral("Copying..."), 1200, 3 << 20);
    EXPECT_TRUE(dialog.isVisible()) << "a long count shows the window";
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Copying..."));
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("Counting... 1200 items, "))) << qPrintable(status->text());
    dialog.start(QStringLiteral("Copying..."), 3 << 20, 1300);
    dialog.advance(1 << 20, 400);
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("400 items done, "))) << qPrintable(status->text());
    // The caption in the form of the program's other progress windows: the share done first.
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("33 % Copying..."));
    FileProgressDialog moving;
    moving.start(QStringLiteral("Moving..."), 1000, 2);
    moving.advance(500, 1);
    EXPECT_EQ(moving.windowTitle(), QStringLiteral("50 % Moving..."));
}

// singleShot(0) queues the click, so it runs inside ask's modal loop. It finds the window among
// the top-level widgets and clicks the button whose object name carries the index. Rejecting the
// window gives -1.
TEST(ShellDialogs, QuestionWindowAnswersWithTheButtonIndex)
{
    Question q;
    q.kind = QuestionKind::FileConflict;
    q.title = QStringLiteral("Confirm File Replace");
    q.text = QStringLiteral("This folder already contains a file named 'x'.");
    q.buttons = {QStringLiteral("&Yes"), QStringLiteral("Yes to &All"), QStringLiteral("&No"), QStringLiteral("Cancel")};
    for (int index : {0, 2, 3}) {
        QTimer::singleShot(0, [index] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<FileQuestionDialog*>(w))
                    dialog->findChild<QPushButton*>(QStringLiteral("cmdButton_%1").arg(index))->click();
        });
        EXPECT_EQ(FileQuestionDialog::ask(q), index);
    }
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<FileQuestionDialog*>(w))
                dialog->reject();
    });
    EXPECT_EQ(FileQuestionDialog::ask(q), -1);
}

TEST(ShellDialogs, EveryImageIndexHasPicturesInBothSizes)
{
    // The lookup of names that have no icon runs first, so that any index it adds is covered by
    // the loop. Every index must have a small picture of SmallSize width and a large one.
    SystemImageIndex::indexOf(QStringLiteral("no-such-icon-anywhere"), QStringLiteral("also-missing"));
    for (int i = 0; i < SystemImageIndex::count(); ++i) {
        EXPECT_FALSE(SystemImageList::pixmap(i, true).isNull()) << SystemImageIndex::iconName(i).toStdString();
        EXPECT_EQ(SystemImageList::pixmap(i, true).width(), SystemImageList::SmallSize);
        EXPECT_FALSE(SystemImageList::pixmap(i, false).isNull());
    }
}

} // namespace
