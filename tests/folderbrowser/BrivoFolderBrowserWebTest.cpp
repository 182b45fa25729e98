// Web pages in a panel: a page served on loopback by the test, in the real web engine.
#include "folderbrowser/BrivoFolderBrowser.h"

#include "platform/browser/BrowserControl.h"
#include "platform/browser/WebPageFactory.h"
#include "tests/folderbrowser/PanelTyping.h"
#include "tests/support/PageServer.h"
#include "tests/support/ScriptedPrompt.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace duopane::test;

namespace {

// Runs the folder panel against the real web engine. SetUp clears DUOPANE_NO_WEB_ENGINE, makes a
// "sub" folder in a temporary directory, and shows and activates the panel. Tests drive the panel
// by typing addresses through typeAddress or by calling its navigation methods, then wait in at()
// until the panel reports the wanted URL and has stopped loading. PageServer supplies the loopback
// URLs, and TearDown checks that every scripted prompt was answered.
class BrivoFolderBrowserWebTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qunsetenv("DUOPANE_NO_WEB_ENGINE");
        QDir().mkpath(dir.path() + "/sub");
        panel.resize(640, 480);
        panel.show();
        panel.Activate();
    }
    void TearDown() override { EXPECT_TRUE(prompt().allAnswered()); }

    bool at(const QString& url, int timeout = 60000)
    {
        // Both conditions must hold, so a URL that is shown while its load is still running does
        // not count as arrived.
        const bool ok = QTest::qWaitFor([&] { return panel.SelFolder_URL() == url && !panel.IsBusy(); }, timeout);
        if (!ok)
            ADD_FAILURE() << "wanted " << url.toStdString() << ", the panel is at " << panel.SelFolder_URL().toStdString()
                          << ", status " << panel.StatusText().toStdString();
        return ok;
    }
    void type(const QString& text) { typeAddress(panel, text); }

    QTemporaryDir dir{QStringLiteral("/var/tmp/duopane-web-XXXXXX")};
    PageServer server;
    BrivoFolderBrowser panel;
};

TEST_F(BrivoFolderBrowserWebTest, APageOpensAndBackAndForwardCrossFoldersAndPages)
{
    const QString folder = dir.path() + "/sub/";
    EXPECT_FALSE(platform::WebEngineLoaded());   // folders alone never load the engine
    panel.NavigateTV(folder);
    ASSERT_TRUE(at(folder));
    EXPECT_FALSE(platform::WebEngineLoaded());

    // The spy is made before typing so that it records the PanelProperty emissions of this load;
    // the wait below reads the newest one, whose first argument must be "Page /first".
    QSignalSpy property(&panel, &BrivoFolderBrowser::PanelProperty);
    type(server.url("/first"));
    ASSERT_TRUE(at(server.url("/first")));
    EXPECT_TRUE(platform::WebEngineLoaded());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !property.isEmpty() && property.last().at(0).toString() == u"Page /first"; }, 30000));
    EXPECT_TRUE(property.last().at(1).toBool());    // back to the folder

    panel.GoBack();
    ASSERT_TRUE(at(folder));
    EXPECT_TRUE(panel.browser()->showsFolder());
    panel.GoForward();
    ASSERT_TRUE(at(server.url("/first")));
    EXPECT_FALSE(panel.browser()->showsFolder());
}

TEST_F(BrivoFolderBrowserWebTest, APageThatNeverAnswersCanBeStoppedAndAClosedPortIsUnavailable)
{
    type(server.url("/never"));
    // The test waits for the busy state first, so StopEx interrupts a load that is still running
    // rather than one that has already finished.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.IsBusy(); }, 30000));
    panel.StopEx();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.IsBusy(); }, 10000));

    QTcpServer closed;
    // Listening on port 0 lets the system choose a free port, and closing it at once leaves a
    // local port that is known to refuse connections.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QString gone = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
    closed.close();
    type(gone);
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel.StatusText() == (QStringLiteral("'") + gone + QStringLiteral("' IS CURRENTLY UNAVAILABLE !!!")).toUpper(); }, 30000))
        << panel.StatusText().toStdString();
}

} // namespace
