// The FTP window never waits for the server: a stalled transfer stops when the user says so,
// the window closes at once whatever the server does, and a long batch leaves the window's
// thread free between its steps.
#include "ftp/cBrivoFTP.h"
#include "ftp/FtpSettings.h"
#include "ftp/engine/FtpSession.h"
#include "ftp/fFTPMain.h"
#include "tests/ftp/FtpTestClient.h"
#include "tests/ftp/PyFtpServer.h"
#include "tests/ftp/ScriptedFtpServer.h"
#include "tests/ftp/TestFiles.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TickGapMeter.h"
#include "tests/support/WaitUntil.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

using namespace duopane::test;
using platform::QuestionKind;
using Step = ScriptedFtpServer::Step;

namespace {

constexpr qint64 kSecond = 1000;

// A server that announces 100,000 bytes, sends the first 1,000 and then nothing, for ever.
void stallDownloads(ScriptedFtpServer& server)
{
    server.listing = "-rw-r--r-- 1 o g 100000 Jan 15 10:30 big.bin\r\n";
    server.on("RETR", [&server](const QString&) {
        server.play({Step::reply("150 Opening BINARY mode data connection (100000 bytes)\r\n"), Step::send(pattern(1000, 4))});
    });
}

// The first bytes came and nothing more for half a second.
bool stalled(FtpRemoteSession& remote)
{
    auto& session = dynamic_cast<FtpSession&>(remote);
    return waitUntil([&] { return session.IsPending() && session.Data().FileDone() >= 1000 && session.IdleSeconds() > 0.5; });
}

// Fills the quick dialog with a loopback server's account and presses "&Connect".
void answerQuickDialog(quint16 port, const QString& user, const QString& password)
{
    prompt().expect(QuestionKind::Modal, "FTP Quick Connection", [=](const platform::Question& q) {
        auto* dialog = qobject_cast<QWidget*>(q.window);
        dialog->findChild<QCheckBox*>("chkAnonymous")->setChecked(false);
        dialog->findChild<QLineEdit*>("txtFTPAccount_0")->setText("127.0.0.1");
        dialog->findChild<QLineEdit*>("txtFTPAccount_1")->setText(user);
        dialog->findChild<QLineEdit*>("txtFTPAccount_2")->setText(password);
        dialog->findChild<QLineEdit*>("txtFTPPort")->setText(QString::number(port));
        dialog->findChild<QCheckBox*>("chkFTPPassive")->setChecked(true);
        dialog->findChild<QPushButton*>("cmdConnect")->click();
        return platform::Answer{1, {}};
    });
}

// The FTP window, logged on to a loopback server and showing the folder; none when it failed.
fFTPMain* connectWindow(cBrivoFTP& ftp, quint16 port, const QString& folder = {})
{
    ftp.FTPConnectEx(QString());
    fFTPMain* window = fFTPMain::Instance();
    answerQuickDialog(port, QStringLiteral("tester"), QStringLiteral("secret"));
    ftpSettings().RemoteFolder = folder;
    QSignalSpy finished(window, &fFTPMain::ConnectFinished);
    if (!window->FTP_Connect(true) || !waitUntil([&] { return finished.count() > 0; }))
        return nullptr;
    return finished.first().value(0).toBool() ? window : nullptr;
}

} // namespace

class FtpStalledDownload : public ::testing::TestWithParam<bool> {};

TEST_P(FtpStalledDownload, CancelEndsItAtOnceAndKeepsOnlyWhatTheUserHad)
{
    // What a stopped download leaves: no partial file where there was no file; the user's
    // own file whole where there was one.
    for (const bool had : {false, true}) {
        SCOPED_TRACE(had ? "over the user's file" : "a new file");
        ScriptedFtpServer server;
        stallDownloads(server);
        FtpTestClient client(server.port(), GetParam());
        client.params.WaitTime = 600;
        ASSERT_TRUE(client.logOn());
        QTemporaryDir target;
        const QString local = target.path() + "/big.bin";
        if (had) {
            ASSERT_TRUE(writeFile(local, "the user's own copy"));
        }
        const FtpOperationId batch = client.session.DownloadBatch(target.path(), {"big.bin?100,000"});
        ASSERT_TRUE(stalled(client.session));
        QElapsedTimer sincePress;
        sincePress.start();
        client.session.Cancel();
        ASSERT_TRUE(waitUntil([&] { return client.ended.contains(batch); }, 30 * kSecond));
        EXPECT_LT(sincePress.elapsed(), kSecond);
        EXPECT_EQ(client.ended.value(batch).error().code, FtpError::Cancelled);
        EXPECT_FALSE(client.session.IsBusy());
        EXPECT_TRUE(client.host.logged(FtpLogColour::Red, "Downloading file(s) is aborted by user."));
        if (had) {
            EXPECT_EQ(readAll(local), QByteArray("the user's own copy"));
        }
        EXPECT_EQ(QDir(target.path()).entryList(QDir::Files | QDir::Hidden).join(", ").toStdString(), had ? "big.bin" : "");
        EXPECT_TRUE(prompt().asked().isEmpty());
        // The server's late answer to the stopped RETR answers nobody; the next command gets its own.
        server.reply("426 Connection closed; transfer aborted.\r\n");
        EXPECT_TRUE(client.keepAlive());
        EXPECT_EQ(client.session.Command().State(), CommandState::Succeeded);
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, FtpStalledDownload, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Passive" : "Active"; });

TEST(FtpWindowWait, CancelInTheProgressWindowStopsAStalledDownloadWithinASecond)
{
    ScriptedFtpServer server;
    stallDownloads(server);
    cBrivoFTP ftp;
    fFTPMain* window = connectWindow(ftp, server.port());
    ASSERT_NE(window, nullptr);
    QTemporaryDir target;
    window->DownloadTransferList(target.path(), {"big.bin?100,000"});
    ASSERT_TRUE(stalled(window->Session())) << window->LogText().toStdString();
    auto* cancel = window->findChild<QPushButton*>("cmdCancel");
    ASSERT_NE(cancel, nullptr);
    ASSERT_TRUE(cancel->isVisible());
    // What the user sees while the server says nothing more.
    QDir().mkpath(buildDir() + "/screenshots");
    cancel->window()->grab().save(buildDir() + "/screenshots/ftp-progress-stalled.png");
    prompt().expect(QuestionKind::MessageBox, "Stop FTP uploading/downloading commands ?", 0);
    QElapsedTimer sincePress;
    sincePress.start();
    cancel->click();
    ASSERT_TRUE(waitUntil([&] { return !window->IsBusyNow(); }, 30 * kSecond));
    EXPECT_LT(sincePress.elapsed(), kSecond);
    EXPECT_TRUE(prompt().allAnswered());
    EXPECT_FALSE(cancel->isVisible());
    EXPECT_TRUE(window->LogText().contains("Downloading file(s) is aborted by user."));
    EXPECT_TRUE(QDir(target.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "no partial file";
}

namespace {

// Where the window is stuck when it is closed: the greeting never comes, or a download stops.
struct StallCase {
    const char* name;
    bool loggedOn;
};

} // namespace

class FtpQuitWhileStalled : public ::testing::TestWithParam<StallCase> {};

TEST_P(FtpQuitWhileStalled, ClosingTheWindowAndEndingTheProgramAreHonouredWithinASecond)
{
    for (const bool wholeProgram : {false, true}) {
        SCOPED_TRACE(wholeProgram ? "the program ends" : "the window closes");
        ScriptedFtpServer server;
        stallDownloads(server);
        QTemporaryDir target;
        auto ftp = std::make_unique<cBrivoFTP>();
        QPointer<fFTPMain> window;
        if (GetParam().loggedOn) {
            window = connectWindow(*ftp, server.port());
            ASSERT_NE(window, nullptr);
            window->DownloadTransferList(target.path(), {"big.bin?100,000"});
            ASSERT_TRUE(stalled(window->Session()));
        } else {
            server.setGreeting({});
            ftp->FTPConnectEx(QString());
            window = fFTPMain::Instance();
            answerQuickDialog(server.port(), QStringLiteral("tester"), QStringLiteral("secret"));
            ASSERT_TRUE(window->FTP_Connect(true));
            ASSERT_TRUE(waitUntil([&] { return window->Session().IsPending() && window->Session().IdleSeconds() > 0.5; }));
        }
        QElapsedTimer sinceQuit;
        sinceQuit.start();
        if (wholeProgram)
            ftp.reset();
        else
            window->close();
        ASSERT_TRUE(waitUntil([&] { return window.isNull(); }, 30 * kSecond));
        EXPECT_LT(sinceQuit.elapsed(), kSecond);
        EXPECT_FALSE(ftpSettings().WindowOpen);
        EXPECT_TRUE(prompt().asked().size() == 1) << "only the connect dialog";
        // Nothing half-written is left behind by a window that went away; the writer removes it on
        // its own thread, so the window did not wait for the disk to do it.
        EXPECT_TRUE(waitUntil([&] { return QDir(target.path()).entryList(QDir::Files | QDir::Hidden).isEmpty(); }));
        prompt().clear();
    }
}

INSTANTIATE_TEST_SUITE_P(Phases, FtpQuitWhileStalled,
                         ::testing::Values(StallCase{"Greeting", false}, StallCase{"Download", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FtpWindowWait, ABatchOfFiveHundredFilesLeavesTheWindowFree)
{
    PyFtpServer server;
    ASSERT_TRUE(server.isRunning()) << "pyftpdlib did not start";
    QStringList lines;
    for (int i = 0; i < 500; ++i) {
        const QString name = QStringLiteral("f%1.bin").arg(i, 3, 10, QLatin1Char('0'));
        server.writeFile("pub/" + name, pattern(2000 + i, i));
        lines.append(name + QStringLiteral("?%1").arg(2000 + i));
    }
    cBrivoFTP ftp;
    fFTPMain* window = connectWindow(ftp, server.port(), "/pub");
    ASSERT_NE(window, nullptr);
    QTemporaryDir target;
    TickGapMeter meter;
    meter.start();
    window->DownloadTransferList(target.path(), lines);
    ASSERT_TRUE(waitUntil([&] { return !window->IsBusyNow(); }, 300 * kSecond)) << window->LogText().toStdString();
    meter.stop();
    // The pauses the window's own work made; the machine's other load is left out.
    std::printf("longest pause of the window's thread: %lld ms, %lld ms of it its own\n",
                static_cast<long long>(meter.longestGapMs()), static_cast<long long>(meter.longestOwnGapMs()));
    EXPECT_LT(meter.longestOwnGapMs(), 250);
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files).size(), 500);
    EXPECT_EQ(readAll(target.path() + "/f499.bin"), pattern(2499, 499));
    EXPECT_FALSE(window->LogText().contains("is failed"));
}
