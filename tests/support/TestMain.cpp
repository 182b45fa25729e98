// Test entry point: a fresh private environment, the offscreen platform and a scripted prompt.
#include "platform/core/OffThread.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitUntil.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Every test starts with an empty script; a test checks prompt().allAnswered() itself.
class PromptListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { duopane::test::prompt().clear(); }
};

} // namespace

int main(int argc, char** argv)
{
    duopane::test::prepareTestEnvironment();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    // The web engine is loaded as a module after start; it needs shared GL contexts from the start.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    platform::setPromptService(&duopane::test::prompt());
    ::testing::UnitTest::GetInstance()->listeners().Append(new PromptListener);
    const int status = RUN_ALL_TESTS();
    // Threads still at work (a folder's looks, a share's answer) may use the static objects the end
    // of the process tears down: they are given a moment, and one waiting on a share that does not
    // answer is left behind, as the program does.
    if (!duopane::test::waitUntil([] { return platform::OffThreadRunning() == 0; }, 5000)) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
