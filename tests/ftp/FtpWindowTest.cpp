// The FTP window, the connect dialogs and the site manager, driven as a user drives them.
#include "ftp/FtpRemoteTree.h"
#include "ftp/FtpShellLink.h"
#include "ftp/cBrivoFTP.h"
#include "ftp/engine/FtpSession.h"
#include "ftp/FtpSettings.h"
#include "ftp/fFTPMain.h"
#include "ftp/fFTPQuick.h"
#include "ftp/fFTPSites.h"
#include "ftp/mFTPQuestions.h"
#include "folderbrowser/BrivoFolderBrowser.h"
#include "platform/browser/ShellFolderView.h"
#include "platform/shell/ClipboardFileList.h"
#include "tests/ftp/PyFtpServer.h"
#include "tests/ftp/WindowControls.h"
#include "tests/support/RealBoxes.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitUntil.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QAbstractItemView>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QStandardPaths>
#include <QTimer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace duopane::test;
using platform::QuestionKind;

using duopane::test::waitUntil;

namespace {

int countSites(QTreeWidget* tree)
{
    int sites = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        sites += (*it)->data(0, 0x0101).toInt() == fFTPSites::Site;
    return sites;
}

// Fills the quick dialog with the test server's account and presses "&Connect".
void answerQuickDialog(const PyFtpServer& server)
{
    prompt().expect(QuestionKind::Modal, "FTP Quick Connection", [&server](const platform::Question& q) {
        auto* dialog = qobject_cast<QWidget*>(q.window);
        control<QLineEdit>(dialog, "txtFTPAccount_0")->setText("127.0.0.1");
        control<QLineEdit>(dialog, "txtFTPAccount_1")->setText(PyFtpServer::user());
        control<QLineEdit>(dialog, "txtFTPAccount_2")->setText(PyFtpServer::password());
        control<QLineEdit>(dialog, "txtFTPPort")->setText(QString::number(server.port()));
        control<QCheckBox>(dialog, "chkFTPPassive")->setChecked(true);
        control<QPushButton>(dialog, "cmdConnect")->click();
        return platform::Answer{1, {}};
    });
}

// Lets every timer due within a second fire, the upload question's one-shot of 200 ms among them.
void runTimersForASecond()
{
    QEventLoop loop;
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
}

// Connects through the quick dialog the test answers; true once the window is logged on with
// its tree built and its folder listed.
bool connectAndWait(fFTPMain* window)
{
    QSignalSpy finished(window, &fFTPMain::ConnectFinished);
    if (!window->FTP_Connect(true))
        return false;
    return waitUntil([&] { return finished.count() > 0; }) && finished.first().value(0).toBool();
}

// The window connected to the test server and showing the folder.
fFTPMain* connectTo(cBrivoFTP& ftp, const PyFtpServer& server, const QString& folder)
{
    ftp.FTPConnectEx(QString());
    fFTPMain* window = fFTPMain::Instance();
    answerQuickDialog(server);
    ftpSettings().RemoteFolder = folder;
    return connectAndWait(window) ? window : nullptr;
}

// A fresh test server whose /pub holds old.txt and the given files, and the window showing /pub.
struct PubWindow {
    explicit PubWindow(const QList<std::pair<QString, QByteArray>>& files = {}, bool restStream = true)
        : server(0, restStream)
    {
        server.writeFile("pub/old.txt", "x");
        for (const auto& [name, content] : files)
            server.writeFile("pub/" + name, content);
        if (server.isRunning())
            window = connectTo(ftp, server, "/pub");
    }
    PyFtpServer server;
    cBrivoFTP ftp;
    fFTPMain* window = nullptr;
};

void pressCtrl(fFTPMain* window, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::ControlModifier);
    QCoreApplication::sendEvent(control<QTreeWidget>(window, "LV1"), &press);
}

QByteArray fileContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Local files to hand to the window, outside the temporary folder the window refuses.
QString makeOutbox()
{
    const QString outbox = QDir::homePath() + "/outbox/";
    QDir().mkpath(outbox + "sub/.cache");
    for (const auto& [name, content] : {std::pair{"a.txt", QByteArray("alpha")}, std::pair{"sub/b.bin", QByteArray(30000, 'b')},
                                        std::pair{"sub/.cache/skip", QByteArray("no")}, std::pair{"c.txt", QByteArray("gamma")}}) {
        QFile file(outbox + name);
        file.open(QIODevice::WriteOnly);
        file.write(content);
    }
    return outbox;
}

} // namespace

TEST(FtpWindow, OpensWithoutAnAddressAndAsksNothing)
{
    cBrivoFTP ftp;
    EXPECT_FALSE(ftp.IsBusy());
    ftp.FTPConnectEx(QString());
    EXPECT_TRUE(ftp.IsBusy());
    fFTPMain* window = fFTPMain::Instance();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "BrivoFTP");
    for (const char* name : {"tBar1", "cmbURL", "LV1", "InVisLine", "DragLine", "TV1", "rtbStatus", "tBar2", "sBar1"})
        EXPECT_NE(window->findChild<QWidget*>(name), nullptr) << name;
    EXPECT_TRUE(prompt().allAnswered());
    EXPECT_TRUE(prompt().asked().isEmpty());
}

TEST(FtpWindow, TheAddressNamesThePortUnlessItIsTheProtocolsOwn)
{
    cBrivoFTP ftp;
    ftp.FTPConnectEx(QString());
    fFTPMain* window = fFTPMain::Instance();
    ASSERT_NE(window, nullptr);
    struct Case {
        FtpProtocol protocol;
        const char* host;
        int port;
        const char* address;
    };
    const Case cases[] = {
        {FtpProtocol::Ftp, "127.0.0.1", 21, "ftp://127.0.0.1/pub/"},
        {FtpProtocol::Ftp, "127.0.0.1", 2121, "ftp://127.0.0.1:2121/pub/"},
        {FtpProtocol::Sftp, "example.org", 22, "sftp://example.org/pub/"},
        {FtpProtocol::Sftp, "example.org", 2222, "sftp://example.org:2222/pub/"},
        {FtpProtocol::Ftp, "::1", 2121, "ftp://[::1]:2121/pub/"},
    };
    for (const Case& c : cases) {
        window->RemoteTree().SetHost(c.host, c.protocol, c.port);
        window->RemoteTree().ShowAddress("/pub/");
        EXPECT_EQ(control<QComboBox>(window, "cmbURL")->currentText(), c.address);
    }
}

TEST(FtpWindow, APasswordTypedInTheAddressIsNeverShown)
{
    PubWindow pub;
    fFTPMain* window = pub.window;
    ASSERT_NE(window, nullptr);
    auto* box = control<QComboBox>(window, "cmbURL");
    QLineEdit* edit = box->lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, QString("ftp://tester:secret@127.0.0.1:%1/").arg(pub.server.port()));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(box->currentText().contains("secret")) << box->currentText().toStdString();
    ASSERT_TRUE(waitUntil([&] { return window->Session().CurrentFolder() == "/" && !window->IsBusyNow(); }));
    EXPECT_EQ(box->currentText().toStdString(), QString("ftp://tester@127.0.0.1:%1/").arg(pub.server.port()).toStdString());
    for (int i = 0; i < box->count(); ++i)
        EXPECT_FALSE(box->itemText(i).contains("secret")) << box->itemText(i).toStdString();
}

TEST(FtpWindow, ARefusedConnectionSaysSoAndNeverDone)
{
    // A port where nothing listens: the one a server had a moment ago.
    quint16 port = 0;
    {
        QTcpServer gone;
        ASSERT_TRUE(gone.listen(QHostAddress::LocalHost, 0));
        port = gone.serverPort();
    }
    cBrivoFTP ftp;
    ftp.FTPConnectEx(QString());
    fFTPMain* window = fFTPMain::Instance();
    ASSERT_NE(window, nullptr);
    prompt().expect(QuestionKind::Modal, "FTP Quick Connection", [port](const platform::Question& q) {
        auto* dialog = qobject_cast<QWidget*>(q.window);
        control<QLineEdit>(dialog, "txtFTPAccount_0")->setText("127.0.0.1");
        control<QLineEdit>(dialog, "txtFTPAccount_1")->setText(PyFtpServer::user());
        control<QLineEdit>(dialog, "txtFTPAccount_2")->setText(PyFtpServer::password());
        control<QLineEdit>(dialog, "txtFTPPort")->setText(QString::number(port));
        control<QPushButton>(dialog, "cmdConnect")->click();
        return platform::Answer{1, {}};
    });
    QSignalSpy finished(window, &fFTPMain::ConnectFinished);
    ASSERT_TRUE(window->FTP_Connect(true));
    ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }));
    EXPECT_FALSE(finished.first().value(0).toBool());
    EXPECT_EQ(window->StatusText(1), "COULD NOT CONNECT TO 127.0.0.1: CONNECTION REFUSED: NO SERVER ANSWERS ON THAT PORT");
    EXPECT_TRUE(window->LogText().contains("Connection refused: no server answers on that port")) << window->LogText().toStdString();
    // The window takes the next command.
    EXPECT_TRUE(control<QTreeWidget>(window, "LV1")->isEnabled());
    EXPECT_TRUE(prompt().allAnswered());
}

TEST(FtpWindow, AddressFillsTheQuickDialog)
{
    cBrivoFTP ftp;
    prompt().expect(QuestionKind::Modal, "FTP Quick Connection", [](const platform::Question& q) {
        auto* dialog = qobject_cast<QWidget*>(q.window);
        EXPECT_EQ(control<QLineEdit>(dialog, "txtFTPAccount_0")->text(), "ftp.example.org");
        EXPECT_EQ(control<QLineEdit>(dialog, "txtFTPAccount_1")->text(), "Anonymous");
        EXPECT_EQ(control<QLineEdit>(dialog, "txtFTPAccount_2")->text(), "ezhfodq@");
        EXPECT_EQ(control<QLineEdit>(dialog, "txtFTPAccount_3")->text(), "/pub/x");
        control<QPushButton>(dialog, "cmdCancel")->click();
        return platform::Answer{0, {}};
    });
    ftp.FTPConnectEx("ftp://Anonymous:mine@ftp.example.org/pub/x/");
    EXPECT_TRUE(prompt().allAnswered());
}

TEST(FtpWindow, ConnectsBuildsTheTreeAndListsTheStartFolder)
{
    PyFtpServer server;
    ASSERT_TRUE(server.isRunning());
    server.writeFile("home/user/readme.txt", "hello there");
    server.writeFile("home/user/docs/guide.pdf", QByteArray(40000, 'g'));
    server.writeFile("home/user/pictures/a.png", "png");
    server.writeFile("home/other/x.txt", "x");
    cBrivoFTP ftp;
    ftp.FTPConnectEx(QString());
    fFTPMain* window = fFTPMain::Instance();
    window->resize(820, 560);
    ftpSettings().RemoteFolder = "/home/user";
    prompt().expect(QuestionKind::Modal, "FTP Quick Connection", [&server](const platform::Question& q) {
        auto* dialog = qobject_cast<QWidget*>(q.window);
        control<QLineEdit>(dialog, "txtFTPAccount_0")->setText("127.0.1");
        EXPECT_FALSE(control<QPushButton>(dialog, "cmdConnect")->isEnabled()) << "a dotted address needs four parts";
        Q_UNUSED(server)
        return platform::Answer{0, {}};
    });
    EXPECT_FALSE(window->FTP_Connect(true));
    answerQuickDialog(server);
    ftpSettings().RemoteFolder = "/home/user";
    ASSERT_TRUE(connectAndWait(window)) << window->LogText().toStdString();
    EXPECT_EQ(window->windowTitle(), "127.0.0.1");
    EXPECT_EQ(window->StatusText(1), "CONNECTED TO 127.0.0.1");
    auto* tree = control<QTreeWidget>(window, "TV1");
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), "127.0.0.1");
    ASSERT_EQ(root->childCount(), 1);
    EXPECT_EQ(root->child(0)->text(0), "home");
    const QList<QTreeWidgetItem*> found = tree->findItems("user", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    QTreeWidgetItem* user = found.first();
    EXPECT_EQ(user->parent(), root->child(0));
    EXPECT_EQ(user->data(0, FtpRemoteTree::KeyRole).toString(), "/home/user/");
    EXPECT_EQ(tree->currentItem(), user);
    ASSERT_EQ(user->childCount(), 2);
    EXPECT_EQ(user->child(0)->text(0), "docs");
    auto* list = control<QTreeWidget>(window, "LV1");
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "docs");
    EXPECT_EQ(list->topLevelItem(1)->text(0), "pictures");
    EXPECT_EQ(list->topLevelItem(2)->text(0), "readme.txt");
    EXPECT_EQ(list->topLevelItem(2)->text(1), "11");
    EXPECT_EQ(control<QComboBox>(window, "cmbURL")->currentText(), QString("ftp://127.0.0.1:%1/home/user/").arg(server.port()));
    EXPECT_TRUE(window->LogText().contains("PASS ******"));
    EXPECT_FALSE(window->LogText().contains("secret"));
    list->topLevelItem(2)->setSelected(true);
    window->UpdateCommands(false);
    screenshot(window, "ftp-window.png");

    // A column click sorts descending with folders last; the next click flips it back.
    window->RemoteTree().SortByColumn(2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "readme.txt");
    window->RemoteTree().SortByColumn(1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "docs");

    EXPECT_TRUE(window->GoUp());
    EXPECT_TRUE(waitUntil([window] { return !window->IsBusyNow(); }));
    EXPECT_EQ(window->Session().CurrentFolder(), "/home/");
    EXPECT_TRUE(window->Disconnect());
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_EQ(window->windowTitle(), "");
    EXPECT_TRUE(prompt().allAnswered());
}

TEST(FtpWindow, SplitIsKeptInRangeAndTheTreeCanBeHidden)
{
    cBrivoFTP ftp;
    ftp.FTPConnectEx(QString());
    fFTPMain* window = fFTPMain::Instance();
    window->resize(700, 500);
    window->SetSplitPercent(3);
    EXPECT_EQ(window->SplitPercent(), 10);
    window->SetSplitPercent(97);
    EXPECT_EQ(window->SplitPercent(), 90);
    window->SetTreeVisible(false);
    auto* list = control<QWidget>(window, "LV1");
    EXPECT_FALSE(control<QWidget>(window, "TV1")->isVisibleTo(window));
    EXPECT_FALSE(control<QWidget>(window, "rtbStatus")->isVisibleTo(window));
    EXPECT_FALSE(control<QWidget>(window, "InVisLine")->isVisibleTo(window));
    const int rows = list->y();
    EXPECT_EQ(list->height(), window->centralWidget()->height() - 2 * rows - 2);
}

TEST(FtpWindow, StatusTextsLockTheControlsOnlyWhileSomethingIsGoing)
{
    cBrivoFTP ftp;
    ftp.FTPConnectEx(QString());
    fFTPMain* window = fFTPMain::Instance();
    auto* list = control<QWidget>(window, "LV1");
    window->ShowStatus("Connecting...", 1);
    EXPECT_TRUE(list->isEnabled());
    window->ShowStatus("Connecting ftp.example.org", 1);
    EXPECT_FALSE(list->isEnabled());
    EXPECT_EQ(window->StatusText(1), "CONNECTING FTP.EXAMPLE.ORG");
    window->ShowStatus("Done", 1);
    EXPECT_TRUE(list->isEnabled());
}

TEST(FtpSites, SeededTreeIsSavedAndReadBack)
{
    ASSERT_FALSE(QFile::exists(fFTPSites::SiteFilePath()));
    {
        fFTPSites sites;
        EXPECT_EQ(countSites(sites.TV1()), 29);
        ASSERT_EQ(sites.TV1()->topLevelItemCount(), 1);
        EXPECT_EQ(sites.TV1()->topLevelItem(0)->text(0), "FTP sites");
        EXPECT_EQ(sites.TV1()->topLevelItem(0)->childCount(), 3);
        sites.resize(660, 440);
        const QList<QTreeWidgetItem*> gnu = sites.TV1()->findItems("GNU Project", Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(gnu.size(), 1);
        gnu.first()->parent()->setExpanded(true);
        sites.TV1()->setCurrentItem(gnu.first());
        sites.ClickNode(gnu.first());
        screenshot(&sites, "ftp-site-manager.png");
        control<QPushButton>(&sites, "cmdSave")->click();
    }
    ASSERT_TRUE(QFile::exists(fFTPSites::SiteFilePath()));
    fFTPSites again;
    EXPECT_EQ(countSites(again.TV1()), 29);
    QTreeWidgetItem* gnu = nullptr;
    for (QTreeWidgetItemIterator it(again.TV1()); *it; ++it) {
        if ((*it)->text(0) == "GNU Project")
            gnu = *it;
    }
    ASSERT_NE(gnu, nullptr);
    again.ClickNode(gnu);
    EXPECT_EQ(control<QLineEdit>(&again, "txtFTPDir")->text(), "/pub/gnu");
    EXPECT_EQ(control<QLineEdit>(&again, "txtFTPPassword")->text(), "ezhfodq@");
}

TEST(FtpSites, NewSitesAreNumberedAndRenamingKeepsTheKey)
{
    fFTPSites sites;
    QTreeWidget* tree = sites.TV1();
    ASSERT_EQ(QTreeWidgetItemIterator(tree).operator*() != nullptr, true);
    int nodes = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        ++nodes;
    ASSERT_EQ(nodes, 33);
    QTreeWidgetItem* personal = tree->topLevelItem(0)->child(1);
    ASSERT_EQ(personal->text(0), "Personal");
    tree->setCurrentItem(personal);
    control<QPushButton>(&sites, "cmdSession_1")->click();
    EXPECT_EQ(tree->currentItem()->text(0), "34_New Site");
    control<QPushButton>(&sites, "cmdSession_1")->click();
    EXPECT_EQ(tree->currentItem()->text(0), "35_New Site");

    QTreeWidgetItem* site = tree->currentItem();
    control<QLineEdit>(&sites, "txtFTPName")->setText("My server");
    control<QLineEdit>(&sites, "txtFTPServer")->setText("ftp.example.org");
    control<QCheckBox>(&sites, "chkAnonymous")->setChecked(false);
    control<QLineEdit>(&sites, "txtFTPUser")->setText("me");
    control<QLineEdit>(&sites, "txtFTPPassword")->setText("hidden");
    control<QPushButton>(&sites, "cmdSave")->click();
    EXPECT_EQ(site->text(0), "My server");
    EXPECT_EQ(site->data(0, 0x0100).toString(), "35_New Site");
    QFile file(fFTPSites::SiteFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray contents = file.readAll();
    EXPECT_TRUE(contents.contains("35_New Site"));
    EXPECT_TRUE(contents.contains("My server"));
    EXPECT_FALSE(contents.contains("hidden"));

    // "Save password" was off: the password is gone from the file, and so from the next load.
    fFTPSites again;
    for (QTreeWidgetItemIterator it(again.TV1()); *it; ++it) {
        if ((*it)->text(0) == "My server")
            again.ClickNode(*it);
    }
    EXPECT_EQ(control<QLineEdit>(&again, "txtFTPUser")->text(), "me");
    EXPECT_EQ(control<QLineEdit>(&again, "txtFTPPassword")->text(), "");
}

TEST(FtpSites, ADamagedFileGivesTheNodesThatCanBeRead)
{
    {
        fFTPSites sites;
        control<QPushButton>(&sites, "cmdSave")->click();
    }
    QFile file(fFTPSites::SiteFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray contents = file.readAll();
    const qsizetype cut = contents.indexOf("\n6Text");
    ASSERT_GT(cut, 0);
    contents.truncate(cut);
    contents += "\n6Text\tS\tbroken\\";
    file.resize(0);
    file.write(contents);
    file.close();
    fFTPSites damaged;
    int nodes = 0;
    for (QTreeWidgetItemIterator it(damaged.TV1()); *it; ++it)
        ++nodes;
    EXPECT_GT(nodes, 0);
    EXPECT_LT(nodes, 33);
}

TEST(FtpSites, ASaveThatCannotBeWrittenIsShown)
{
    const QString file = fFTPSites::SiteFilePath();
    const QString folder = QFileInfo(file).path();
    const QString aside = folder + ".aside";
    QDir().mkpath(folder);
    ASSERT_TRUE(QDir().rename(folder, aside));
    // Both stop the file being written, for root as well.
    const struct {
        const char* what;
        std::function<void()> block;
        std::function<void()> unblock;
    } cases[] = {
        {"a folder by the file's name", [&] { QDir().mkpath(file); }, [&] { QDir(folder).removeRecursively(); }},
        {"a file where its folder goes", [&] { writeFile(folder, "x"); }, [&] { QFile::remove(folder); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fFTPSites sites;
        c.block();
        prompt().expect(QuestionKind::SystemMessageBox, "could not be saved to " + file, 1);
        control<QPushButton>(&sites, "cmdSave")->click();
        EXPECT_TRUE(prompt().allAnswered());
        c.unblock();
    }
    ASSERT_TRUE(QDir().rename(aside, folder));
}

TEST(FtpQuick, HostShapesPortAndAnonymous)
{
    ftpSettings().UserName.clear();
    fFTPQuick quick;
    auto* host = quick.txtFTPAccount(0);
    auto* connect = control<QPushButton>(&quick, "cmdConnect");
    EXPECT_EQ(quick.txtFTPAccount(1)->text(), "anonymous");
    EXPECT_EQ(quick.txtFTPAccount(2)->text(), "ezhfodq@");
    const struct {
        const char* host;
        bool ok;
    } cases[] = {{"example.org", false}, {"ftp.example.org", true}, {"10.0.0", false}, {"10.0.0.1", true}, {"", false}};
    for (const auto& c : cases) {
        host->setText(c.host);
        EXPECT_EQ(connect->isEnabled(), c.ok) << c.host;
    }
    control<QLineEdit>(&quick, "txtFTPPort")->setText("abc");
    EXPECT_EQ(control<QLineEdit>(&quick, "txtFTPPort")->text(), "21");
    control<QCheckBox>(&quick, "chkAnonymous")->setChecked(false);
    EXPECT_EQ(quick.txtFTPAccount(1)->text(), "");
    EXPECT_EQ(quick.txtFTPAccount(2)->echoMode(), QLineEdit::Password);
}

TEST(FtpQuick, ShowHiddenFilesIsOffUntilTicked)
{
    ftpSettings().ShowHidden = false;
    fFTPQuick quick;
    auto* hidden = control<QCheckBox>(&quick, "chkFTPHidden");
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->text(), "Show hidden files");
    EXPECT_TRUE(hidden->isVisibleTo(&quick));
    EXPECT_FALSE(hidden->isChecked());
    quick.txtFTPAccount(0)->setText("ftp.example.org");
    hidden->setChecked(true);
    control<QPushButton>(&quick, "cmdConnect")->click();
    EXPECT_TRUE(ftpSettings().ShowHidden);
    ftpSettings().ShowHidden = false;
}

TEST(FtpSites, ShowHiddenFilesIsKeptPerSite)
{
    fFTPSites sites;
    QTreeWidgetItem* site = nullptr;
    for (QTreeWidgetItemIterator it(sites.TV1()); *it && !site; ++it) {
        if ((*it)->data(0, 0x0101).toInt() == fFTPSites::Site)
            site = *it;
    }
    ASSERT_NE(site, nullptr);
    sites.ClickNode(site);
    auto* hidden = control<QCheckBox>(&sites, "chkFTPHidden");
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(hidden->isVisibleTo(&sites));
    EXPECT_FALSE(hidden->isChecked());
    hidden->setChecked(true);
    sites.StoreSiteFields(site);
    hidden->setChecked(false);
    sites.LoadSiteFields(site);
    EXPECT_TRUE(hidden->isChecked());
    control<QLineEdit>(&sites, "txtFTPServer")->setText("ftp.example.org");
    ASSERT_TRUE(control<QPushButton>(&sites, "cmdConnect")->isEnabled());
    control<QPushButton>(&sites, "cmdConnect")->click();
    EXPECT_TRUE(ftpSettings().ShowHidden);
    ftpSettings().ShowHidden = false;
}

TEST(FtpShellLink, DroppedFilesAndFoldersAreUploaded)
{
    const QString outbox = makeOutbox();
    PubWindow pub;
    fFTPMain* window = pub.window;
    ASSERT_NE(window, nullptr);
    QWidget* viewport = control<QTreeWidget>(window, "LV1")->viewport();

    // The window's own transfer-list files come back from the temporary folder and are refused.
    const std::unique_ptr<QMimeData> own(platform::ClipboardFileList::toMimeData({QDir::tempPath() + "/DPXabc.tmp"}));
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, own.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &refused);
    EXPECT_FALSE(refused.isAccepted());

    const std::unique_ptr<QMimeData> files(platform::ClipboardFileList::toMimeData({outbox + "a.txt", outbox + "sub/"}));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, files.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    prompt().expect(QuestionKind::MessageBox, "Upload 2 files and folders ?\r\nIf files already exist, they will be overwritten.", 0);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, files.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_TRUE(waitUntil([window] { return listNames(window).contains("a.txt"); })) << window->LogText().toStdString();
    EXPECT_EQ(listNames(window), QStringList({"sub", "a.txt", "old.txt"}));
    EXPECT_EQ(fileContent(pub.server.root() + "pub/a.txt"), "alpha");
    EXPECT_EQ(fileContent(pub.server.root() + "pub/sub/b.bin"), QByteArray(30000, 'b'));
    EXPECT_FALSE(QFileInfo::exists(pub.server.root() + "pub/sub/.cache")) << "dot folders stay at home";
    EXPECT_TRUE(prompt().allAnswered());
}

TEST(FtpShellLink, PasteUploadsTheClipboardsFilesAndNothingElse)
{
    const QString outbox = makeOutbox();
    PubWindow pub;
    fFTPMain* window = pub.window;
    ASSERT_NE(window, nullptr);
    QClipboard* clipboard = QGuiApplication::clipboard();

    // Text on the clipboard, or the window's own copied list, asks nothing and uploads nothing.
    const qsizetype questions = prompt().asked().size();
    clipboard->setText("just some words");
    pressCtrl(window, Qt::Key_V);
    runTimersForASecond();
    auto* list = control<QTreeWidget>(window, "LV1");
    list->topLevelItem(0)->setSelected(true);
    pressCtrl(window, Qt::Key_C);
    const QStringList copied = platform::ClipboardFileList::fromMimeData(clipboard->mimeData());
    ASSERT_EQ(copied.size(), 1);
    EXPECT_EQ(copied.first(), window->ShellLink().TransferListFile());
    EXPECT_TRUE(copied.first().startsWith(ftpSettings().FtpTempFolder + "DPX")) << copied.first().toStdString();
    EXPECT_EQ(fileContent(copied.first()), "old.txt?1\r\n\r\n");
    pressCtrl(window, Qt::Key_V);
    runTimersForASecond();
    EXPECT_EQ(prompt().asked().size(), questions);

    clipboard->setMimeData(platform::ClipboardFileList::toMimeData({outbox + "c.txt"}));
    prompt().expect(QuestionKind::MessageBox, "Upload 1 files and folders ?", 0);
    pressCtrl(window, Qt::Key_V);
    ASSERT_TRUE(waitUntil([window] { return listNames(window).contains("c.txt"); })) << window->LogText().toStdString();
    EXPECT_EQ(fileContent(pub.server.root() + "pub/c.txt"), "gamma");
    EXPECT_TRUE(prompt().allAnswered());
}

TEST(FtpShellLink, ACopiedListLandingOnTheDesktopDownloadsWhatItNames)
{
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    ASSERT_TRUE(QDir().mkpath(desktop));
    PubWindow pub({{"docs/d.txt", "delta"}, {"docs/deep/e.txt", QByteArray(70000, 'e')}});
    fFTPMain* window = pub.window;
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->findChild<QWidget*>("BrivoShellNotify1"), nullptr);
    auto* list = control<QTreeWidget>(window, "LV1");
    list->selectAll();

    // A drag carries the desktop's file list, written only when the drop target reads it.
    const std::unique_ptr<QMimeData> dragged(window->ShellLink().MakeDragData());
    EXPECT_TRUE(dragged->hasFormat("text/uri-list"));
    EXPECT_TRUE(dragged->hasFormat("x-special/gnome-copied-files"));
    EXPECT_TRUE(window->ShellLink().TransferListFile().isEmpty());
    const QStringList draggedFiles = platform::ClipboardFileList::fromMimeData(dragged.get());
    ASSERT_EQ(draggedFiles.size(), 1);
    EXPECT_EQ(draggedFiles.first(), window->ShellLink().TransferListFile());
    EXPECT_EQ(fileContent(draggedFiles.first()), "/pub/docs/\r\nold.txt?1\r\n\r\n");

    pressCtrl(window, Qt::Key_C);
    const QString transferList = window->ShellLink().TransferListFile();
    ASSERT_FALSE(transferList.isEmpty());

    // What a file manager does with the clipboard: a copy of the list file lands on the desktop.
    const QString landed = desktop + "/" + QFileInfo(transferList).fileName();
    prompt().expect(QuestionKind::MessageBox, "Download following files and folders ?\r\nInto: " + desktop
                                                  + "\r\nIf files already exist, they will be overwritten.\r\n\r\n"
                                                    "/pub/docs/\r\nold.txt  size=1", 0);
    ASSERT_TRUE(QFile::copy(transferList, landed));
    ASSERT_TRUE(waitUntil([&] { return prompt().allAnswered() && !window->IsBusyNow() && !QFileInfo::exists(transferList); }))
        << window->LogText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(landed)) << "the landed copy goes back to the temporary folder";
    EXPECT_EQ(fileContent(desktop + "/old.txt"), "x");
    EXPECT_EQ(fileContent(desktop + "/docs/d.txt"), "delta");
    EXPECT_EQ(fileContent(desktop + "/docs/deep/e.txt"), QByteArray(70000, 'e'));
}

class FtpResumeQuestion : public ::testing::TestWithParam<bool> {};

TEST_P(FtpResumeQuestion, TheUploadQuestionOffersResumeOnlyWhereTheServerCanResume)
{
    const bool restStream = GetParam();
    const QString outbox = makeOutbox();
    // Two bytes on the server that are not the file's: a resumed upload keeps them.
    PubWindow pub({{"a.txt", "ZZ"}}, restStream);
    fFTPMain* window = pub.window;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->CanResume(), restStream);
    QStringList buttons;
    prompt().expect(QuestionKind::MessageBox, "Upload 1 files and folders ?", [&](const platform::Question& question) {
        buttons = question.buttons;
        return platform::Answer{restStream ? 2 : 0, {}};
    });
    QGuiApplication::clipboard()->setMimeData(platform::ClipboardFileList::toMimeData({outbox + "a.txt"}));
    pressCtrl(window, Qt::Key_V);
    const QByteArray expected = restStream ? "ZZpha" : "alpha";
    ASSERT_TRUE(waitUntil([&] { return prompt().allAnswered() && !window->IsBusyNow() && fileContent(pub.server.root() + "pub/a.txt") == expected; }))
        << fileContent(pub.server.root() + "pub/a.txt").toStdString() << "\n" << window->LogText().toStdString();
    EXPECT_EQ(buttons.filter(QRegularExpression(".")).join(',').toStdString(), restStream ? "&Yes,&No,&Resume" : "&Yes,&No");
}

INSTANTIATE_TEST_SUITE_P(Servers, FtpResumeQuestion, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "WithRestStream" : "WithoutRest"; });

// The real box: "&Resume" stands beside the other two and answers Resume; kept as a picture.
TEST(FtpResumeQuestionBox, TheResumeButtonAsTheUserSeesIt)
{
    RealBoxes real;
    QStringList captions;
    whenBoxOpens([&](QMessageBox* box) {
        const QString folder = buildDir() + "/screenshots";
        QDir().mkpath(folder);
        EXPECT_TRUE(box->grab().save(folder + "/ftp-resume-question.png"));
        for (QPushButton* button : visibleButtons(box))
            captions << button->text();
        visibleButtons(box).at(2)->click();
    });
    EXPECT_EQ(mFTPQuestions::ConfirmUpload(2, true), mFTPQuestions::TransferAnswer::Resume);
    EXPECT_EQ(captions.join(',').toStdString(), "&Yes,&No,&Resume");
}

TEST(FtpShellLink, DraggedToAPanelItAsksOnceNamingTheItemsAndTheFolder)
{
    qputenv("DUOPANE_NO_WEB_ENGINE", "1");
    const QString landing = QDir::homePath() + "/landing";
    ASSERT_TRUE(QDir().mkpath(landing));
    PubWindow pub({{"docs/d.txt", "delta"}, {"docs/deep/e.txt", QByteArray(70000, 'e')}});
    fFTPMain* window = pub.window;
    ASSERT_NE(window, nullptr);
    BrivoFolderBrowser panel;
    panel.resize(640, 480);
    panel.show();
    panel.Activate();
    panel.NavigateTV(landing + "/");
    platform::ShellFolderView& view = *panel.folderView();
    ASSERT_TRUE(waitUntil([&] { return view.model().folderPath() == landing + "/" && !view.model().isLoading(); }));
    control<QTreeWidget>(window, "LV1")->selectAll();

    // The one question names the remote folder and file and the panel's folder; no other comes.
    QString asked;
    const qsizetype before = prompt().asked().size();
    prompt().expect(QuestionKind::MessageBox, "Download following files and folders ?", [&](const platform::Question& q) {
        asked = q.text;
        screenshotQuestion(q, "ftp-drag-to-panel-question.png");
        return platform::Answer{0, {}};
    });
    const std::unique_ptr<QMimeData> dragged(window->ShellLink().MakeDragData());
    QWidget* viewport = view.itemView()->viewport();
    const QPoint empty(viewport->width() / 2, viewport->height() - 5);
    QDragEnterEvent enter(empty, Qt::CopyAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(empty, Qt::CopyAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    ASSERT_TRUE(move.isAccepted()) << "the panel takes the drop in every view style";
    QDropEvent drop(QPointF(empty), Qt::CopyAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    ASSERT_TRUE(waitUntil([&] { return fileContent(landing + "/docs/deep/e.txt").size() == 70000 && !window->IsBusyNow(); }))
        << window->LogText().toStdString();
    EXPECT_EQ(asked.toStdString(), ("Download following files and folders ?\r\nInto: " + landing
                                    + "\r\nIf files already exist, they will be overwritten.\r\n\r\n/pub/docs/\r\nold.txt  size=1\r\n\r\n")
                                       .toStdString());
    EXPECT_EQ(prompt().asked().size(), before + 1);
    EXPECT_TRUE(prompt().allAnswered());
    EXPECT_EQ(fileContent(landing + "/docs/d.txt"), "delta");
    EXPECT_EQ(fileContent(landing + "/old.txt"), "x");
    // The list file went back to the temporary folder; nothing of it stays in the panel's folder.
    EXPECT_EQ(QDir(landing).entryList(QDir::Files), QStringList({"old.txt"}));
}
