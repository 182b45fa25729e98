// The program started with a panel on a share that answers nothing yet (its server is away): the
// main window shows at once, the panel says "Reading...", the other panel shows its folder and
// the window answers keys; when the share answers, the panel shows its folder whole.
#include "app/AppSettings.h"
#include "app/fMain.h"
#include "folderbrowser/BrivoFolderBrowser.h"
#include "platform/browser/ShellFolderView.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/SlowMount.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitUntil.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

using namespace duopane::test;

namespace {

constexpr int Waiting = 120000;   // an upper bound only; every wait ends on what it waits for
constexpr int Entries = 300;

// Removes the hold file after a minute unless told to stand down first, so that a start that
// waits for the share ends (and fails its test) instead of hanging; says whether it had to.
class HoldBreaker {
public:
    explicit HoldBreaker(QString hold) : m_hold(std::move(hold))
    {
        m_thread = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_lock);
            if (!m_done.wait_for(lock, std::chrono::seconds(60), [this] { return m_standDown; })) {
                m_broke = true;
                QFile::remove(m_hold);
            }
        });
    }
    ~HoldBreaker() { standDown(); }
    void standDown()
    {
        {
            const std::lock_guard<std::mutex> lock(m_lock);
            m_standDown = true;
        }
        m_done.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    bool broke() const { return m_broke; }

private:
    QString m_hold;
    std::mutex m_lock;
    std::condition_variable m_done;
    bool m_standDown = false;
    std::atomic_bool m_broke = false;
    std::thread m_thread;
};

class SlowStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("DUOPANE_NO_WEB_ENGINE", "1");
        ASSERT_TRUE(dir.isValid());
        base = dir.path() + u'/';
        QDir().mkpath(base + "share/big");
        QDir().mkpath(base + "local");
        for (int i = 0; i < Entries; ++i)
            ASSERT_TRUE(writeFile(base + QStringLiteral("share/big/f%1").arg(i), "x"));
        ASSERT_TRUE(writeFile(base + "local/x.txt", "x"));
        hold = base + "hold";
        ASSERT_TRUE(writeFile(hold, "held"));
        mount = std::make_unique<SlowMount>(base + "share", base + "mnt", 2, hold);
        if (!mount->mounted())
            GTEST_SKIP() << mount->skipReason().toStdString();
        slow = base + "mnt/big/";
        AppSettings() = {};
        AppSettings().Folder[0] = slow;
        AppSettings().Folder[1] = base + "local/";
        AppSettings().Style[0] = AppSettings().Style[1] = 1;
    }
    void TearDown() override
    {
        QFile::remove(hold);
        window.reset();
        if (mount)
            mount->unmount();
        EXPECT_TRUE(prompt().allAnswered());
    }

    BrivoFolderBrowser& panel(int i) { return *window->GetBrivoBR(i); }
    platform::ShellFolderView& view(int i) { return *panel(i).folderView(); }
    bool readingShown(int i) { return view(i).findChild<QLabel*>(QStringLiteral("lblReading"))->isVisible(); }
    bool shows(int i, const QString& folder, int rows)
    {
        return waitUntil([&] {
            return panel(i).SelFolder_URL() == folder && !view(i).model().isLoading()
                && view(i).model().folderPath() == folder && view(i).model().rowCount() == rows;
        }, Waiting);
    }
    // A key goes through the event loop, as a user's does: it is answered only if the loop runs.
    bool keyAnswered(int i)
    {
        QLineEdit* edit = panel(i).addressBox()->lineEdit();
        const QString before = edit->text();
        edit->setFocus();
        edit->end(false);
        QApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z")));
        const bool answered = waitUntil([&] { return edit->text() == before + u'z'; }, 5000);
        edit->setText(before);
        return answered;
    }

    TempFolder dir{QStringLiteral("/var/tmp/duopane-slowstart-XXXXXX")};
    QString base;
    QString slow;
    QString hold;   // while it exists, the share answers nothing
    std::unique_ptr<SlowMount> mount;
    std::unique_ptr<fMain> window;
};

TEST_F(SlowStart, TheWindowShowsBeforeTheShareAnswers)
{
    {
        HoldBreaker breaker(hold);
        window = std::make_unique<fMain>();
        window->resize(1000, 600);
        window->show();
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(shows(1, base + "local/", 1));
        EXPECT_TRUE(waitUntil([&] { return readingShown(0); }, Waiting)) << "no \"Reading...\" in the panel on the share";
        EXPECT_TRUE(keyAnswered(1));
        EXPECT_TRUE(QFile::exists(hold));
        breaker.standDown();
        EXPECT_FALSE(breaker.broke()) << "the start waited for the share";
    }
    ASSERT_TRUE(QFile::remove(hold));
    EXPECT_TRUE(shows(0, slow, Entries)) << "the panel is at " << panel(0).SelFolder_URL().toStdString();
    EXPECT_FALSE(readingShown(0));
}

} // namespace
