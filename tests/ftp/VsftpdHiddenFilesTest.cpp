// Whole folders on vsftpd, whose plain LIST hides the names beginning with ".": deleting and
// downloading a folder takes its hidden files too, whatever the window shows.
#include "tests/ftp/FtpTestClient.h"
#include "tests/ftp/TestFiles.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/VsftpdServer.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace duopane::test;
using platform::QuestionKind;

namespace {

// What each tree holds, by path below it: the dot files and a dot folder are what plain LIST hides.
const QList<std::pair<QString, QByteArray>> kTree = {
    {"visible.txt", "seen"},
    {".hidden", pattern(70000, 1)},
    {".dotdir/inner.bin", pattern(3000, 2)},
    {"sub/.profile", "export A=1\n"},
    {"sub/plain.txt", "plain"},
};

QStringList namesOf(const cFTPList& list)
{
    QStringList names;
    for (int i = 0; i < list.FileNumb(); ++i)
        names.append(list.FileName(i));
    names.sort();
    return names;
}

class VsftpdHiddenFiles : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        if (const QString why = VsftpdServer::Unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        for (const QString& tree : {QStringLiteral("fetch"), QStringLiteral("remove")}) {
            for (const auto& [name, bytes] : kTree) {
                const QString path = server.root() + "/pub/" + tree + "/" + name;
                ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
                ASSERT_TRUE(writeFile(path, bytes)) << path.toStdString();
                expected.insert(name, bytes);
            }
        }
        ASSERT_TRUE(server.GiveToAnonymous()) << "no user 'ftp' for the anonymous logins";
        ASSERT_TRUE(server.start()) << server.error().toStdString();
    }

    QTemporaryDir dir;
    VsftpdServer server{dir.path() + "/vsftpd"};
    QMap<QString, QByteArray> expected;
};

} // namespace

TEST_P(VsftpdHiddenFiles, AFolderIsDownloadedAndDeletedWithItsHiddenFiles)
{
    const bool showHidden = GetParam();
    FtpTestClient client(server.port(), true, "anonymous", "guest@");
    client.params.ShowHidden = showHidden;
    ASSERT_TRUE(client.logOn()) << client.host.logText().toStdString() << server.log().toStdString();

    // The window shows the hidden names only when asked to.
    const cFTPList* shown = client.list("/pub/fetch/");
    ASSERT_NE(shown, nullptr) << client.host.logText().toStdString();
    const QStringList plain = {"sub", "visible.txt"};
    const QStringList all = {".dotdir", ".hidden", "sub", "visible.txt"};
    EXPECT_EQ(namesOf(*shown), showHidden ? all : plain);

    QTemporaryDir target;
    EXPECT_TRUE(client.downloadTransferList(target.path(), {"/pub/fetch/"})) << client.host.logText().toStdString();
    EXPECT_EQ(filesBelow(target.path() + "/pub/fetch"), expected);

    ASSERT_TRUE(client.changeFolder("/pub/"));
    const cFTPList* pub = client.list("/pub/");
    ASSERT_NE(pub, nullptr);
    prompt().expect(QuestionKind::MessageBox, "Delete selected 1 files and folders ? ", 0);
    EXPECT_TRUE(client.deleteItems({client.indexOf(*pub, "remove")})) << client.host.logText().toStdString();
    EXPECT_TRUE(prompt().allAnswered());
    EXPECT_FALSE(QFileInfo::exists(server.root() + "/pub/remove"));
    EXPECT_TRUE(QFileInfo::exists(server.root() + "/pub/fetch/.hidden"));
    // The window's listing of the folder, refreshed, still hides what it hid.
    client.session.DropListing("/pub/fetch/");
    shown = client.list("/pub/fetch/");
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(namesOf(*shown), showHidden ? all : plain);
}

INSTANTIATE_TEST_SUITE_P(ShowHidden, VsftpdHiddenFiles, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Shown" : "Hidden"; });
