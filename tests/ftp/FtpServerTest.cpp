// The engine against a real FTP server (pyftpdlib) on loopback, in passive and active mode.
#include "tests/ftp/FtpTestClient.h"
#include "tests/ftp/PyFtpServer.h"
#include "tests/ftp/TestFiles.h"
#include "tests/support/ScriptedPrompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace duopane::test;
using platform::QuestionKind;

namespace {

// Each TEST_P runs twice, once with GetParam() true and once false, as set by the instantiation
// below. Every run builds its own PyFtpServer as a fixture member, so files written in one test
// never appear in another.
class FtpServer : public ::testing::TestWithParam<bool> {
protected:
    // Stops the test before its body when the server process is not up, so the body never runs
    // against nothing.
    void SetUp() override { ASSERT_TRUE(server.isRunning()) << "pyftpdlib did not start"; }
    // true selects passive data connections in FtpTestClient, false selects active ones.
    bool passive() const { return GetParam(); }

    PyFtpServer server;
};

// Files this process writes may grow to `bytes` only, as on a disk that is full beyond them; a
// write past that fails (EFBIG) instead of raising SIGXFSZ. Works for root too.
class FileSizeLimit {
public:
    // Saves the current limits so the destructor can restore them. Only the soft limit is changed
    // and the hard limit is copied unchanged; setrlimit accepts that as long as bytes does not
    // exceed the hard limit.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        // SIGXFSZ is ignored before the limit is lowered. Under the default action, the first
        // write past the limit would kill the test process. With the signal ignored, the write
        // fails with EFBIG instead. The previous handler is kept for the destructor.
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        // Callers assert isSet(), so a run where setrlimit failed cannot pass without the limit
        // ever applying.
        m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // The limit is restored before the handler. The reverse order would leave a short window with
    // the low limit still in place and SIGXFSZ back at its default action.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_signal);
    }
    bool isSet() const { return m_set; }

private:
    rlimit m_saved{};
    void (*m_signal)(int) = SIG_DFL;
    bool m_set = false;
};

} // namespace

TEST_P(FtpServer, LogsOnAndListsUnixLayout)
{
    // Writing into pub also creates that folder, so the root holds exactly one folder and one
    // file. The count of 2 below relies on this.
    server.writeFile("pub/readme.txt", "hello");
    server.writeFile("top.bin", pattern(1234, 1));
    FtpTestClient client(server.port(), passive());
    ASSERT_TRUE(client.logOn());
    EXPECT_EQ(client.session.StartFolder(), "/");
    // The server's SYST reply is logged in black. The password command is logged in blue with the
    // password masked.
    EXPECT_TRUE(client.host.logged(FtpLogColour::Black, "215 UNIX"));
    EXPECT_TRUE(client.host.logged(FtpLogColour::Blue, "PASS ******"));
    const cFTPList* list = client.list("/");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->FileNumb(), 2);
    const int pub = client.indexOf(*list, "pub");
    const int top = client.indexOf(*list, "top.bin");
    ASSERT_GE(pub, 0);
    ASSERT_GE(top, 0);
    EXPECT_TRUE(list->IsFolder(pub));
    // Sizes are shown grouped by thousands, so 1234 bytes reads "1,234". The attribute text is ten
    // characters long, the width of a Unix mode string.
    EXPECT_EQ(list->FileSize(top), "1,234");
    EXPECT_EQ(list->FileAttr(top).size(), 10);
    // The listing of a subfolder is fetched by its path without changing into it, which the check
    // below confirms.
    const cFTPList* sub = client.list("/pub/");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->FileName(0), "readme.txt");
    // Listing another folder leaves the server's current folder alone.
    EXPECT_EQ(client.session.CurrentFolder(), "/");
}

TEST_P(FtpServer, MakesRenamesAndDeletesFolders)
{
    server.writeFile("tree/a.txt", "a");
    server.writeFile("tree/sub/b.txt", "b");
    server.writeFile("tree/sub/deeper/c.txt", "c");
    server.writeFile("old name.txt", "x");
    FtpTestClient client(server.port(), passive());
    ASSERT_TRUE(client.logOn());

    // Each expectation is queued before the command that asks the question. Here the input box
    // gets answer 1 and the text "made here", and the space in the name reaches the server's disk
    // unchanged.
    prompt().expect(QuestionKind::InputBox, "New folder:", 1, QStringLiteral("made here"));
    EXPECT_TRUE(client.makeFolder());
    EXPECT_TRUE(QFileInfo(server.root() + "made here").isDir());

    // The handler form also checks that the rename box is prefilled with the current name before
    // it answers.
    prompt().expect(QuestionKind::InputBox, "Type new name:", [](const platform::Question& q) {
        EXPECT_EQ(q.details.value("default").toString(), "old name.txt");
        return platform::Answer{1, QStringLiteral("new name.txt")};
    });
    EXPECT_TRUE(client.renameItem("old name.txt"));
    EXPECT_TRUE(QFile::exists(server.root() + "new name.txt"));
    EXPECT_FALSE(QFile::exists(server.root() + "old name.txt"));

    // deleteItems takes indices into a listing, not names, so the root is listed first to find the
    // index of "tree".
    const cFTPList* list = client.list("/");
    ASSERT_NE(list, nullptr);
    // The confirmation text counts the selection, so one index gives "1".
    prompt().expect(QuestionKind::MessageBox, "Delete selected 1 files and folders ? ", 0);
    EXPECT_TRUE(client.deleteItems({client.indexOf(*list, "tree")}));
    // tree held sub/deeper/c.txt, so its disappearance shows the delete removes a whole tree, not
    // only an empty folder.
    EXPECT_FALSE(QFileInfo::exists(server.root() + "tree"));
    // Fails if any queued expectation was never asked for, so a question the engine skipped does
    // not go unnoticed.
    EXPECT_TRUE(prompt().allAnswered());
}

TEST_P(FtpServer, ClosingTheQuestionsChangesNothing)
{
    server.writeFile("keep.txt", "k");
    FtpTestClient client(server.port(), passive());
    ASSERT_TRUE(client.logOn());
    // Answer 2 to the input box here, and -1 to the message box below, stand for closing the
    // dialog. The rename then ends as Cancelled, and keep.txt is still there at the end.
    prompt().expect(QuestionKind::InputBox, "Type new name:", 2);
    EXPECT_FALSE(client.renameItem("keep.txt"));
    EXPECT_EQ(client.session.Command().State(), CommandState::Cancelled);
    const cFTPList* list = client.list("/");
    ASSERT_NE(list, nullptr);
    prompt().expect(QuestionKind::MessageBox, "Delete selected", -1);
    // {0} is keep.txt, the only entry in the root.
    EXPECT_FALSE(client.deleteItems({0}));
    EXPECT_TRUE(QFile::exists(server.root() + "keep.txt"));
    EXPECT_TRUE(prompt().allAnswered());
}

TEST_P(FtpServer, DownloadsAndUploadsFilesAndTrees)
{
    server.writeFile("pub/one.bin", pattern(25397, 1));
    server.writeFile("pub/sub/two.bin", pattern(300000, 2));
    server.writeFile("pub/sub/empty.txt", "");
    FtpTestClient client(server.port(), passive());
    ASSERT_TRUE(client.logOn());
    QTemporaryDir local;
    // The remote folder's own name is recreated under target, so /pub/ arrives as target + "pub/".
    const QString target = local.path() + "/down/";
    QDir().mkpath(target);
    // A transfer-list line naming a folder brings the folder's whole tree, subfolders and the
    // empty file included.
    ASSERT_TRUE(client.downloadTransferList(target, {"/pub/"}));
    EXPECT_EQ(readAll(target + "pub/one.bin"), pattern(25397, 1));
    EXPECT_EQ(readAll(target + "pub/sub/two.bin"), pattern(300000, 2));
    // An empty file is a file like any other: it arrives, empty.
    EXPECT_TRUE(QFileInfo(target + "pub/sub/empty.txt").isFile());
    EXPECT_EQ(QFileInfo(target + "pub/sub/empty.txt").size(), 0);
    EXPECT_TRUE(client.host.logged(FtpLogColour::Magenta, "Downloading 'empty.txt' is successful."));
    EXPECT_TRUE(client.host.logged(FtpLogColour::Magenta, "Downloading 'two.bin' is successful."));

    const QString source = local.path() + "/up/";
    // Read from disk forty chunks at a time: this one spans three such reads and ends in one byte.
    constexpr int more = 25396 * 81 + 1;
    QDir().mkpath(source + "tree/inner");
    for (const auto& [name, size] : {std::pair{"tree/exact.bin", 25396}, {"tree/inner/more.bin", more}, {"tree/inner/empty.bin", 0},
                                     {"single.bin", 10}}) {
        QFile file(source + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The seed is size % 7: 0 for both exact.bin (25396 = 7 × 3628) and empty.bin, 1 for
        // more.bin and 3 for single.bin.
        file.write(pattern(size, size % 7));
    }
    // Both paths lie directly in source, the one folder UploadLocalPaths reads from, as the next
    // test shows. The folder goes up with its inner subfolder.
    ASSERT_TRUE(client.uploadLocalPaths({source + "tree", source + "single.bin"}));
    EXPECT_EQ(readAll(server.root() + "tree/exact.bin"), pattern(25396, 25396 % 7));
    EXPECT_EQ(readAll(server.root() + "tree/inner/more.bin"), pattern(more, more % 7));
    EXPECT_EQ(readAll(server.root() + "single.bin"), pattern(10, 10 % 7));
    EXPECT_TRUE(QFileInfo(server.root() + "tree/inner/empty.bin").isFile());
    EXPECT_EQ(QFileInfo(server.root() + "tree/inner/empty.bin").size(), 0);
    EXPECT_TRUE(client.host.logged(FtpLogColour::Magenta, "Uploading 'more.bin' is successful."));
}

TEST_P(FtpServer, UploadTakesEachPathFromTheFolderOfTheFirst)
{
    // Paths from other folders would be read from the first one's folder under their names:
    // another file, or a folder with a name cut out of its path. They are refused.
    QTemporaryDir local;
    const QString a = local.path() + "/a/";
    const QString b = local.path() + "/elsewhere/";
    for (const auto& [path, content] : {std::pair{a + "one.txt", "one"}, {a + "same.txt", "from a"}, {b + "same.txt", "from b"},
                                        {b + "dir/inner.txt", "inner"}}) {
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(writeFile(path, content));
    }
    FtpTestClient client(server.port(), passive());
    ASSERT_TRUE(client.logOn());
    // Only one.txt comes from the first path's folder. The file and folder under elsewhere are
    // refused, so the server root ends up with exactly one entry, and the refusal is logged in
    // red.
    ASSERT_TRUE(client.uploadLocalPaths({a + "one.txt", b + "same.txt", b + "dir/"}));
    EXPECT_EQ(QDir(server.root()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(", ").toStdString(), "one.txt");
    EXPECT_TRUE(client.host.logged(FtpLogColour::Red, "Refused to upload '" + b + "same.txt'"));
}

TEST_P(FtpServer, OpensARemoteFileThroughTheTemporaryFolder)
{
    server.writeFile("notes.txt", "remote notes");
    FtpTestClient client(server.port(), passive());
    ASSERT_TRUE(client.logOn());
    QTemporaryDir temp;
    const QString path = temp.path() + "/notes.txt";
    // A batch entry is "name?size". 12 is the byte length of "remote notes", and the folder here
    // ends in '/'.
    EXPECT_TRUE(client.downloadBatch(temp.path() + "/", {"notes.txt?12"}));
    EXPECT_EQ(readAll(path), "remote notes");
    // The first caption set on the host is the progress window's title.
    EXPECT_EQ(client.host.captions.value(0), "Downloading...");
}

// Names each instance after its mode, e.g. Modes/FtpServer.LogsOnAndListsUnixLayout/Passive.
INSTANTIATE_TEST_SUITE_P(Modes, FtpServer, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Passive" : "Active"; });

TEST(FtpServerLarge, SparseFiveGigabyteFileDownloadsWithItsSize)
{
    PyFtpServer server;
    ASSERT_TRUE(server.isRunning());
    // 5 × 1024³ + 3 = 5,368,709,123 bytes. This lies beyond 32-bit range, so a size stored in 32
    // bits would be cut off.
    const qint64 size = 5LL * 1024 * 1024 * 1024 + 3;
    {
        const QByteArray path = (server.root() + "huge.img").toLocal8Bit();
        // ftruncate leaves the file sparse, so it takes little real disk space. "end" written into
        // the last three bytes shows whether the tail arrived at the right offset.
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, size), 0);
        ASSERT_EQ(::pwrite(fd, "end", 3, size - 3), 3);
        ::close(fd);
    }
    FtpTestClient client(server.port(), true);
    ASSERT_TRUE(client.logOn());
    const cFTPList* list = client.list("/");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->FileSize(0), "5,368,709,123");
    QTemporaryDir local;
    // The size text from the listing is passed on as it stands, giving "huge.img?5,368,709,123",
    // grouping commas included.
    ASSERT_TRUE(client.downloadBatch(local.path(), {"huge.img?" + list->FileSize(0)}));
    EXPECT_EQ(QFileInfo(local.path() + "/huge.img").size(), size);
    // The progress total reported to the host equals the full 64-bit size.
    EXPECT_EQ(client.host.last.totalValue, double(size));
    QFile file(local.path() + "/huge.img");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    file.seek(size - 3);
    EXPECT_EQ(file.read(3), "end");
}

// A file smaller than the file's write buffer reaches the disk only when it is closed; a larger
// one fails while it arrives. Either way the download fails and leaves no cut-off file.
TEST(FtpServerFullDisk, DownloadThatCannotBeWrittenFailsAndLeavesNoFile)
{
    PyFtpServer server;
    ASSERT_TRUE(server.isRunning());
    // Both sizes are over the 1000-byte limit, so both downloads have to fail, one at close and
    // one while arriving.
    for (const int size : {5000, 300000}) {
        SCOPED_TRACE(size);
        const QString name = QStringLiteral("f%1.bin").arg(size);
        server.writeFile(name, pattern(size, 3));
        // A new client and a new local folder for each size, so one case's log and files cannot
        // satisfy the other's checks.
        FtpTestClient client(server.port(), true);
        ASSERT_TRUE(client.logOn());
        QTemporaryDir local;
        bool downloaded = true;
        {
            // The limit applies to the whole test process, including the download's writes. Its
            // scope ends before the checks, so reading the log and removing the temporary folder
            // are not limited.
            const FileSizeLimit limit(1000);
            ASSERT_TRUE(limit.isSet());
            downloaded = client.downloadBatch(local.path(), {name + QStringLiteral("?%1").arg(size)});
        }
        // The batch ran to its end; the file in it failed.
        EXPECT_TRUE(downloaded) << client.host.logText().toStdString();
        EXPECT_TRUE(client.host.logged(FtpLogColour::Red, QStringLiteral("Downloading '%1' is failed.").arg(name)));
        EXPECT_FALSE(client.host.logged(FtpLogColour::Magenta, "is successful"));
        // The failed file's partial copy has been removed from the local folder.
        EXPECT_FALSE(QFile::exists(local.path() + "/" + name));
    }
}

TEST(FtpServerThrottled, CancelDuringTheThirdOfFiveFiles)
{
    // 400 KB a second: each 300 KB file takes the better part of a second.
    PyFtpServer server(400 * 1024);
    ASSERT_TRUE(server.isRunning());
    QStringList batch;
    for (int i = 1; i <= 5; ++i) {
        server.writeFile(QStringLiteral("f%1.bin").arg(i), pattern(1200 * 1024, i));
        batch.append(QStringLiteral("f%1.bin?%2").arg(i).arg(1200 * 1024));
    }
    FtpTestClient client(server.port(), true);
    ASSERT_TRUE(client.logOn());
    // onStatus sees every status text. Cancelling on the third file's start leaves f1 and f2
    // complete, f3 in flight, and f4 and f5 never started.
    client.host.onStatus = [&](const QString& text) {
        if (text == "Downloading 'f3.bin'...")
            client.host.cancel();
    };
    QTemporaryDir local;
    // A user cancel makes the whole batch return false.
    EXPECT_FALSE(client.downloadBatch(local.path(), batch));
    EXPECT_EQ(readAll(local.path() + "/f1.bin"), pattern(1200 * 1024, 1));
    EXPECT_EQ(readAll(local.path() + "/f2.bin"), pattern(1200 * 1024, 2));
    // The file in flight leaves no partial copy behind.
    EXPECT_EQ(QDir(local.path()).entryList(QDir::Files | QDir::Hidden).join(", ").toStdString(), "f1.bin, f2.bin");
    EXPECT_TRUE(client.host.logged(FtpLogColour::Red, "Downloading file(s) is aborted by user."));
}
