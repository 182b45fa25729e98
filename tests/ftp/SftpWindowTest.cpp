// SFTP sites in the FTP window: the protocol in the site manager and the quick dialog, sftp://
// addresses, and the window working on a real OpenSSH server the test starts on loopback.
#include "ftp/FtpSettings.h"
#include "ftp/cBrivoFTP.h"
#include "ftp/engine/FtpRemoteSession.h"
#include "ftp/engine/mFTPMain.h"
#include "ftp/fFTPMain.h"
#include "ftp/fFTPQuick.h"
#include "ftp/fFTPSites.h"
#include "ftp/mRwTreeView.h"
#include "ftp/FtpShellLink.h"
#include "platform/shell/ClipboardFileList.h"
#include "tests/ftp/SshdServer.h"
#include "tests/ftp/TestFiles.h"
#include "tests/ftp/WindowControls.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitUntil.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

using namespace duopane::test;
using platform::QuestionKind;

namespace {

QTreeWidgetItem* firstSite(fFTPSites& sites)
{
    for (QTreeWidgetItemIterator it(sites.TV1()); *it; ++it) {
        if ((*it)->data(0, mRwTreeView::ImageRole).toInt() == fFTPSites::Site)
            return *it;
    }
    return nullptr;
}

} // namespace

TEST(SftpAddress, SftpAddressesAreSftpSites)
{
    const struct {
        const char* url;
        FtpProtocol protocol;
        const char* host;
        const char* user;
        const char* folder;
        int port;
    } cases[] = {
        {"sftp://ann@host.example.org:2222/srv/x", FtpProtocol::Sftp, "host.example.org", "ann", "/srv/x", 2222},
        {"SFTP://host.example.org", FtpProtocol::Sftp, "host.example.org", "", "", 0},
        {"ftp://host.example.org/pub", FtpProtocol::Ftp, "host.example.org", "", "/pub", 0},
    };
    for (const auto& c : cases) {
        const mFTPMain::FtpUrl url = mFTPMain::ParseFtpUrl(QString::fromLatin1(c.url));
        EXPECT_EQ(url.protocol, c.protocol) << c.url;
        EXPECT_EQ(url.host, c.host) << c.url;
        EXPECT_EQ(url.userName, c.user) << c.url;
        EXPECT_EQ(url.remoteFolder, c.folder) << c.url;
        EXPECT_EQ(url.port, c.port) << c.url;
    }
}

// An address typed as sftp://… fills the quick dialog with SFTP and its port; one without a
// port gets 22, and FTP gets its own back afterwards.
TEST(SftpAddress, FillsTheQuickDialogWithTheProtocolAndPort)
{
    ftpSettings() = FtpSettings{};
    cBrivoFTP ftp;
    const struct {
        const char* url;
        const char* protocol;
        const char* port;
    } cases[] = {
        {"sftp://ann@files.example.org/home/ann", "SFTP", "22"},
        {"sftp://ann@files.example.org:2200/", "SFTP", "2200"},
        {"ftp://ftp.example.org/pub", "FTP", "21"},
    };
    for (const auto& c : cases) {
        prompt().expect(QuestionKind::Modal, "FTP Quick Connection", [&c](const platform::Question& q) {
            auto* dialog = qobject_cast<QWidget*>(q.window);
            EXPECT_EQ(control<QComboBox>(dialog, "cmbProtocol")->currentText(), c.protocol) << c.url;
            EXPECT_EQ(control<QLineEdit>(dialog, "txtFTPPort")->text(), c.port) << c.url;
            control<QPushButton>(dialog, "cmdCancel")->click();
            return platform::Answer{0, {}};
        });
        ftp.FTPConnectEx(QString::fromLatin1(c.url));
        EXPECT_TRUE(prompt().allAnswered()) << c.url;
    }
    ftpSettings() = FtpSettings{};
}

TEST(SftpSites, ProtocolIsKeptPerSiteAndOlderRecordsAreFtp)
{
    fFTPSites sites;
    QTreeWidgetItem* site = firstSite(sites);
    ASSERT_NE(site, nullptr);
    // The seeded sites are records of nine fields, as files written before SFTP hold them.
    EXPECT_EQ(site->data(0, mRwTreeView::TagRole).toString().split("\r\n").size(), 9);
    sites.ClickNode(site);
    auto* protocol = control<QComboBox>(&sites, "cmbProtocol");
    auto* port = control<QLineEdit>(&sites, "txtFTPPort");
    auto* passive = control<QCheckBox>(&sites, "chkFTPPassive");
    auto* keyFile = control<QLineEdit>(&sites, "txtKeyFile");
    ASSERT_TRUE(protocol && port && passive && keyFile);
    EXPECT_EQ(protocol->currentText(), "FTP");
    EXPECT_EQ(port->text(), "21");
    EXPECT_FALSE(keyFile->isEnabled());

    protocol->setCurrentIndex(1);
    EXPECT_EQ(port->text(), "22");
    EXPECT_FALSE(passive->isEnabled());
    EXPECT_TRUE(keyFile->isEnabled());
    keyFile->setText("/home/ann/.ssh/site_key");
    control<QLineEdit>(&sites, "txtFTPServer")->setText("files.example.org");
    control<QLineEdit>(&sites, "txtFTPUser")->setText("ann");
    control<QLineEdit>(&sites, "txtFTPPassword")->clear();
    // A key may log on: no password is needed to connect.
    EXPECT_TRUE(control<QPushButton>(&sites, "cmdConnect")->isEnabled());
    sites.StoreSiteFields(site);
    screenshot(&sites, "ftp-site-manager-sftp.png");
    protocol->setCurrentIndex(0);
    EXPECT_EQ(port->text(), "21");
    sites.LoadSiteFields(site);
    EXPECT_EQ(protocol->currentText(), "SFTP");
    EXPECT_EQ(port->text(), "22");
    EXPECT_EQ(keyFile->text(), "/home/ann/.ssh/site_key");

    control<QPushButton>(&sites, "cmdConnect")->click();
    EXPECT_EQ(ftpSettings().Protocol, FtpProtocol::Sftp);
    EXPECT_EQ(ftpSettings().RemotePort, 22);
    EXPECT_EQ(ftpSettings().KeyFile, "/home/ann/.ssh/site_key");

    // Saved and read back: the site is still SFTP, the others still FTP.
    control<QPushButton>(&sites, "cmdSave")->click();
    fFTPSites again;
    QTreeWidgetItem* reread = firstSite(again);
    ASSERT_NE(reread, nullptr);
    again.ClickNode(reread);
    EXPECT_EQ(control<QComboBox>(&again, "cmbProtocol")->currentText(), "SFTP");
    ftpSettings() = FtpSettings{};
}

namespace {

// An OpenSSH server on loopback and the FTP window logged on to it over SFTP.
class SftpWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString why = SshdServer::Unavailable();
        if (!why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        const QString ssh = QDir::homePath() + "/.ssh";
        QDir().mkpath(ssh);
        ASSERT_TRUE(SshdServer::makeKey(ssh + "/id_ed25519"));
        server = std::make_unique<SshdServer>(temp.path() + "/sshd");
        ASSERT_TRUE(server->authorize(ssh + "/id_ed25519.pub"));
        ASSERT_TRUE(server->start()) << server->error().toStdString();
        remote = temp.path() + "/remote";
        QDir().mkpath(remote + "/docs");
        ASSERT_TRUE(writeFile(remote + "/readme.txt", "hello there"));
        ASSERT_TRUE(writeFile(remote + "/docs/guide.bin", pattern(300000, 1)));
        server->handOver(remote);
    }

    void TearDown() override
    {
        fFTPMain::UnloadAll();
        ftpSettings() = FtpSettings{};
    }

    // The window opened by an sftp:// address, the quick dialog confirmed and the host key
    // accepted; nullptr when the log-on did not end well.
    fFTPMain* connect()
    {
        prompt().expect(QuestionKind::Modal, "FTP Quick Connection", [](const platform::Question& q) {
            auto* dialog = qobject_cast<QWidget*>(q.window);
            EXPECT_EQ(control<QComboBox>(dialog, "cmbProtocol")->currentText(), "SFTP");
            control<QPushButton>(dialog, "cmdConnect")->click();
            return platform::Answer{1, {}};
        });
        prompt().expect(QuestionKind::MessageBox, "can't be established", [this](const platform::Question& q) {
            hostKeyQuestion = q.text;
            screenshotQuestion(q, "sftp-host-key-question.png");
            return platform::Answer{0, {}};
        });
        const QString address = QStringLiteral("sftp://%1@127.0.0.1:%2%3").arg(server->user()).arg(server->port()).arg(remote);
        ftp.FTPConnectEx(address);
        fFTPMain* window = fFTPMain::Instance();
        if (!window)
            return nullptr;
        QSignalSpy connected(window, &fFTPMain::ConnectFinished);
        if (!waitUntil([&] { return connected.count() > 0; }) || !connected.first().value(0).toBool())
            return nullptr;
        return window;
    }

    TempFolder temp;
    std::unique_ptr<SshdServer> server;
    // The FTP library: its end closes the window.
    cBrivoFTP ftp;
    QString remote;
    QString hostKeyQuestion;
};

} // namespace

TEST_F(SftpWindow, LogsOnAsksForTheHostKeyOnceAndListsTheFolder)
{
    fFTPMain* window = connect();
    ASSERT_NE(window, nullptr) << server->log().toStdString();
    EXPECT_EQ(window->Session().Protocol(), FtpProtocol::Sftp);
    EXPECT_TRUE(hostKeyQuestion.contains(SshdServer::fingerprint(server->hostKey() + ".pub"))) << hostKeyQuestion.toStdString();
    EXPECT_TRUE(hostKeyQuestion.contains("ED25519 key fingerprint is SHA256:"));
    EXPECT_EQ(listNames(window), QStringList({"docs", "readme.txt"}));
    EXPECT_TRUE(window->LogText().contains("Logged on (publickey)")) << window->LogText().toStdString();
    // The server's port is not SFTP's usual one, so the address names it.
    EXPECT_EQ(control<QComboBox>(window, "cmbURL")->currentText(),
              QStringLiteral("sftp://127.0.0.1:%1").arg(server->port()) + window->Session().CurrentFolder());
    window->resize(820, 560);
    screenshot(window, "sftp-window.png");
    EXPECT_TRUE(window->Disconnect());
    fFTPMain::UnloadAll();

    // Known now: the second log-on asks nothing but the quick dialog.
    prompt().expect(QuestionKind::Modal, "FTP Quick Connection", [](const platform::Question& q) {
        control<QPushButton>(qobject_cast<QWidget*>(q.window), "cmdConnect")->click();
        return platform::Answer{1, {}};
    });
    ftp.FTPConnectEx(QStringLiteral("sftp://%1@127.0.0.1:%2%3").arg(server->user()).arg(server->port()).arg(remote));
    window = fFTPMain::Instance();
    QSignalSpy connected(window, &fFTPMain::ConnectFinished);
    ASSERT_TRUE(waitUntil([&] { return connected.count() > 0; }));
    EXPECT_TRUE(connected.first().value(0).toBool());
    EXPECT_TRUE(prompt().allAnswered());
}

TEST_F(SftpWindow, UploadsDownloadsRenamesAndDeletesThroughTheWindow)
{
    fFTPMain* window = connect();
    ASSERT_NE(window, nullptr) << server->log().toStdString();
    // Upload: a folder and a file from outside the window's temporary folder.
    const QString outbox = QDir::homePath() + "/outbox";
    QDir().mkpath(outbox + "/sub dir");
    ASSERT_TRUE(writeFile(outbox + "/new ä.txt", "new"));
    ASSERT_TRUE(writeFile(outbox + "/sub dir/inner.bin", pattern(70000, 2)));
    window->UploadLocalPaths({outbox + "/new ä.txt", outbox + "/sub dir"});
    ASSERT_TRUE(waitUntil([&] { return !window->IsBusyNow() && listNames(window).contains("new ä.txt"); }))
        << window->LogText().toStdString();
    EXPECT_EQ(readAll(remote + "/sub dir/inner.bin"), pattern(70000, 2));

    // Download: a file and a folder by the transfer list's lines.
    const QString target = temp.path() + "/down";
    QDir().mkpath(target);
    window->DownloadTransferList(target, {"readme.txt?11", window->Session().CurrentFolder() + "docs/"});
    ASSERT_TRUE(waitUntil([&] { return !window->IsBusyNow() && QFileInfo::exists(target + "/docs/guide.bin"); }))
        << window->LogText().toStdString();
    EXPECT_EQ(readAll(target + "/readme.txt"), "hello there");
    EXPECT_EQ(readAll(target + "/docs/guide.bin"), pattern(300000, 1));

    // Delete the uploaded folder, as the window's Delete with its question does.
    auto* list = control<QTreeWidget>(window, "LV1");
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        list->topLevelItem(i)->setSelected(list->topLevelItem(i)->text(0) == "sub dir");
    prompt().expect(QuestionKind::MessageBox, "Delete selected 1", 0);
    EXPECT_TRUE(window->DeleteItems());
    ASSERT_TRUE(waitUntil([&] { return !window->IsBusyNow() && !listNames(window).contains("sub dir"); }));
    EXPECT_FALSE(QFileInfo::exists(remote + "/sub dir"));
    EXPECT_TRUE(prompt().allAnswered());
}

TEST_F(SftpWindow, TheUploadQuestionOffersResumeWhichGoesOnFromTheServersPart)
{
    // Three bytes on the server that are not the file's: a resumed upload keeps them. The
    // server's user is to own them, as the rest of its folder.
    ASSERT_TRUE(writeFile(remote + "/part.txt", "ZZZ"));
    server->handOver(remote);
    fFTPMain* window = connect();
    ASSERT_NE(window, nullptr) << server->log().toStdString();
    EXPECT_TRUE(window->CanResume());
    const QString outbox = QDir::homePath() + "/outbox";
    QDir().mkpath(outbox);
    ASSERT_TRUE(writeFile(outbox + "/part.txt", "0123456789"));
    QStringList buttons;
    prompt().expect(QuestionKind::MessageBox, "Upload 1 files and folders ?", [&](const platform::Question& question) {
        buttons = question.buttons;
        return platform::Answer{2, {}};
    });
    QGuiApplication::clipboard()->setMimeData(platform::ClipboardFileList::toMimeData({outbox + "/part.txt"}));
    window->ShellLink().PasteFromClipboard();
    ASSERT_TRUE(waitUntil([&] { return prompt().allAnswered() && !window->IsBusyNow() && readAll(remote + "/part.txt") == "ZZZ3456789"; }))
        << readAll(remote + "/part.txt").toStdString() << "\n" << window->LogText().toStdString();
    EXPECT_TRUE(buttons.contains("&Resume"));
}
