// What a start of the program was given, opened by the main window through the routes of the
// active panel's address box.
#include "app/AppSettings.h"
#include "app/fMain.h"
#include "archiver/fArcMain.h"
#include "folderbrowser/BrivoFolderBrowser.h"
#include "platform/browser/ShellFolderView.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

using duopane::test::prompt;
using platform::QuestionKind;

namespace {

class OpenAddresses : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("DUOPANE_NO_WEB_ENGINE", "1");
        QDir().mkpath(left + "sub");
        QDir().mkpath(right);
        AppSettings() = {};
        AppSettings().Folder[0] = left;
        AppSettings().Folder[1] = right;
        window = std::make_unique<fMain>();
        window->resize(1000, 600);
        window->show();
        ASSERT_TRUE(shows(0, left));
        ASSERT_TRUE(shows(1, right));
    }
    void TearDown() override { EXPECT_TRUE(prompt().allAnswered()); }

    bool shows(int i, const QString& folder)
    {
        BrivoFolderBrowser& panel = *window->GetBrivoBR(i);
        const bool ok = QTest::qWaitFor([&] {
            return panel.SelFolder_URL() == folder && panel.folderView()->model().folderPath() == folder;
        }, 10000);
        if (!ok)
            ADD_FAILURE() << "panel " << i << " is at " << panel.SelFolder_URL().toStdString();
        return ok;
    }

    duopane::test::TempFolder dir;
    const QString left = dir.path() + "/left/";
    const QString right = dir.path() + "/right/";
    std::unique_ptr<fMain> window;
};

} // namespace

TEST_F(OpenAddresses, AFolderGoesToTheActivePanel)
{
    window->GoToNextPanel();
    ASSERT_EQ(window->ActivePanel(), 1);
    // as the command line gives it: absolute, without the closing separator
    window->OpenAddresses({left + "sub"});
    EXPECT_TRUE(shows(1, left + "sub/"));
    EXPECT_EQ(window->GetBrivoBR(0)->SelFolder_URL(), left);
}

TEST_F(OpenAddresses, AnArchiveOpensInTheArchiveBrowser)
{
    ASSERT_TRUE(duopane::test::writeFile(dir.path() + "/a.txt", "alpha"));
    ASSERT_EQ(QProcess::execute("zip", {"-q", "-j", right + "x.zip", dir.path() + "/a.txt"}), 0);
    window->OpenAddresses({right + "x.zip"});
    ASSERT_TRUE(QTest::qWaitFor([] { return fArcMain::Instance() && fArcMain::Instance()->isVisible(); }, 10000));
    QPointer<fArcMain> browser = fArcMain::Instance();
    EXPECT_EQ(browser->findChild<QTreeView*>("LV1")->model()->rowCount(), 1);
    browser->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser.isNull(); }, 10000));
}

TEST_F(OpenAddresses, FtpAndSftpAddressesOpenTheFtpConnection)
{
    for (const QString& address : {QStringLiteral("ftp://127.0.0.1:2121/pub/"), QStringLiteral("sftp://127.0.0.1:2222/")}) {
        // The connection window shows the server and port of the address, and is closed unused.
        QStringList shown;
        prompt().expect(QuestionKind::Modal, "FTP Quick Connection", [&](const platform::Question& question) {
            for (const char* box : {"txtFTPAccount_0", "txtFTPPort"})
                shown.append(question.window->findChild<QLineEdit*>(box)->text());
            return platform::Answer{0, {}};
        });
        window->OpenAddresses({address});
        EXPECT_TRUE(prompt().allAnswered()) << address.toStdString();
        EXPECT_EQ(shown, QStringList({"127.0.0.1", address.section(u':', 2).section(u'/', 0, 0)}));
        // An open FTP window takes no second address, as with the address box: it closes first.
        QPointer<QWidget> ftp = window->findChild<QWidget*>("fFTPMain");
        ASSERT_TRUE(ftp);
        ftp->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ftp.isNull(); }, 10000));
    }
    EXPECT_EQ(window->GetBrivoBR(0)->SelFolder_URL(), left);   // the panels stay where they were
}
