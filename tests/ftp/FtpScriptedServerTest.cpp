// The engine against a scripted server: replies real servers rarely send.
#include "tests/ftp/FtpTestClient.h"
#include "tests/ftp/ScriptedFtpServer.h"
#include "tests/ftp/TestFiles.h"
#include "tests/support/ScriptedPrompt.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace duopane::test;
using platform::QuestionKind;

// The first two greeting lines start with "220-", which marks a reply that goes on. The test
// expects logOn to succeed only once the plain "220 " line arrives, with both earlier lines logged
// in black. It also expects the password to be logged as "PASS ******" and the text "secret" to
// appear nowhere in the log.
TEST(FtpScripted, MultiLineGreetingSucceedsOnItsLastLineOnly)
{
    ScriptedFtpServer server;
    server.setGreeting("220-Welcome to the archive\r\n220-Second line of welcome\r\n220 Ready\r\n", 3);
    FtpTestClient client(server.port());
    ASSERT_TRUE(client.logOn());
    EXPECT_TRUE(client.host.logged(FtpLogColour::Black, "220-Welcome to the archive"));
    EXPECT_TRUE(client.host.logged(FtpLogColour::Black, "220-Second line"));
    EXPECT_EQ(client.session.StartFolder(), "/");
    EXPECT_TRUE(client.host.logged(FtpLogColour::Blue, "PASS ******"));
    EXPECT_FALSE(client.host.logText().contains("secret"));
}

// The greeting sends two "220-" lines and never the closing "220 " line, so the client can only
// wait. With WaitTime at 1 second the wait question appears, and the scripted answer 1 ends the
// log on as a failure. The test then expects no command to have been recorded and the last wait
// status to be the empty string, so the status shown while waiting is cleared afterwards.
TEST(FtpScripted, GreetingWithoutItsLastLineMakesTheWaitQuestion)
{
    ScriptedFtpServer server;
    server.setGreeting("220-Welcome\r\n220-and nothing more\r\n");
    FtpTestClient client(server.port());
    client.params.WaitTime = 1;
    prompt().expect(QuestionKind::MessageBox, "Wait too long (1 seconds) !", 1);
    EXPECT_FALSE(client.logOn());
    EXPECT_TRUE(prompt().allAnswered());
    EXPECT_TRUE(client.session.Command().LastCommand().isEmpty());
    EXPECT_EQ(client.host.waitStatus.last(), QString());
}

// The empty NOOP handler means the server never answers the keepAlive's NOOP. The wait time drops
// to 1 second only after logOn, so logging on still runs with its own setting. Answer 0 waits one
// more round and answer 1 gives up. The command must then end Failed with the session idle, and
// the wait status must have shown "NOOP: 1 seconds" before being cleared.
TEST(FtpScripted, SilentServerAskedTwiceThenNo)
{
    ScriptedFtpServer server;
    server.on("NOOP", [](const QString&) {});
    FtpTestClient client(server.port());
    ASSERT_TRUE(client.logOn());
    client.session.SetWaitTime(1);
    prompt().expect(QuestionKind::MessageBox, "Do you want to wait the server response ?", 0);
    prompt().expect(QuestionKind::MessageBox, "Do you want to wait the server response ?", 1);
    EXPECT_FALSE(client.keepAlive());
    EXPECT_TRUE(prompt().allAnswered());
    EXPECT_EQ(client.session.Command().State(), CommandState::Failed);
    EXPECT_FALSE(client.session.IsBusy());
    EXPECT_TRUE(client.host.waitStatus.contains("NOOP: 1 seconds"));
    EXPECT_EQ(client.host.waitStatus.last(), QString());
}

// A 550 reply to CWD must fail changeFolder, set the command state to Failed and log the server's
// text in red.
TEST(FtpScripted, RefusedChangeOfFolderFailsAndIsLoggedInRed)
{
    ScriptedFtpServer server;
    server.on("CWD", [&](const QString&) { server.reply("550 No such directory.\r\n"); });
    FtpTestClient client(server.port());
    ASSERT_TRUE(client.logOn());
    EXPECT_FALSE(client.changeFolder("/missing/"));
    EXPECT_EQ(client.session.Command().State(), CommandState::Failed);
    EXPECT_TRUE(client.host.logged(FtpLogColour::Red, "550 No such directory."));
    // The client was given "/missing/", but the server must receive "CWD /missing", so the
    // trailing slash is dropped before sending.
    EXPECT_EQ(server.received.last(), "CWD /missing");
}

// A listing in the DOS/Windows layout (date, time with AM/PM, "<DIR>" or a size, then the name)
// instead of the Unix "ls -l" layout.
TEST(FtpScripted, WindowsLayoutListing)
{
    ScriptedFtpServer server;
    // Three entries: a folder, a file whose name holds two blanks, and a file of 5,368,709,120
    // bytes, which does not fit in 32 bits.
    server.listing = "01-15-03  10:30AM       <DIR>          pub\r\n"
                     "01-15-03  10:31AM                 1234 a  b.txt\r\n"
                     "02-01-04  01:05PM           5368709120 big.iso\r\n";
    FtpTestClient client(server.port());
    ASSERT_TRUE(client.logOn());
    const cFTPList* list = client.list("/");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->FileNumb(), 3);
    EXPECT_TRUE(list->IsFolder(0));
    // The folder's path is built from the requested folder plus the name, with a trailing slash:
    // "/" + "pub" gives "/pub/".
    EXPECT_EQ(list->Path(0), "/pub/");
    // The two blanks inside "a  b.txt" must survive, so the name is not cut or squeezed at
    // whitespace.
    EXPECT_EQ(list->FileName(1), "a  b.txt");
    // The size comes back as text with thousands separators, and all of its digits must be kept.
    EXPECT_EQ(list->FileSize(2), "5,368,709,120");
    // Cached: a second listing of the folder sends no LIST.
    const int lists = server.received.filter("LIST").size();
    // The LIST count is taken before the second listing and compared after it, so any new LIST
    // sent for "/" would fail the check.
    EXPECT_NE(client.list("/"), nullptr);
    EXPECT_EQ(server.received.filter("LIST").size(), lists);
}

// The handler announces 100000 bytes, sends 40000 and then reports 426, all on one script with no
// close step.
TEST(FtpScripted, DataConnectionDroppedMidFileIsAFailedDownload)
{
    ScriptedFtpServer server;
    server.on("RETR", [&](const QString&) {
        server.reply("150 Opening BINARY mode data connection (100000 bytes).\r\n");
        server.sendData(QByteArray(40000, 'x'));
        server.reply("426 Connection closed; transfer aborted.\r\n");
    });
    FtpTestClient client(server.port());
    ASSERT_TRUE(client.logOn());
    QTemporaryDir target;
    // Every item was tried, so the batch itself completes; the file is the failure.
    EXPECT_TRUE(client.downloadBatch(target.path(), {"half.bin?100,000"}));
    EXPECT_TRUE(client.host.logged(FtpLogColour::Red, "Downloading 'half.bin' is failed."));
    EXPECT_FALSE(client.host.logged(FtpLogColour::Magenta, "is successful"));
}

// The "/pub" listing holds names that climb out with "..", one that uses backslashes, two links
// (to "../.." and to "/etc") and one plain file. Only the plain file may be written, and only
// under the chosen folder.
TEST(FtpScripted, ListingNamesNeverLeadOutOfTheChosenFolder)
{
    ScriptedFtpServer server;
    const QByteArray hostile = "-rw-r--r-- 1 o g 5 Jan 15 10:30 ../../escape1\r\n"
                     "-rw-r--r-- 1 o g 5 Jan 15 10:30 x/../../../escape2\r\n"
                     "-rw-r--r-- 1 o g 5 Jan 15 10:30 ..\\..\\escape3\r\n"
                     "lrwxrwxrwx 1 o g 5 Jan 15 10:30 up -> ../..\r\n"
                     "lrwxrwxrwx 1 o g 5 Jan 15 10:30 etc -> /etc\r\n"
                     "-rw-r--r-- 1 o g 5 Jan 15 10:30 good.txt\r\n";
    server.on("LIST", [&](const QString& folder) {
        server.reply("150 Here it comes\r\n");
        // Only "/pub" gets these entries. The root lists the single folder "pub", and any other
        // folder lists nothing, so following a link cannot yield more files.
        if (folder == "/pub")
            server.sendData(hostile);
        else
            server.sendData(folder.isEmpty() ? "drwxr-xr-x 2 o g 512 Jan 15 10:30 pub\r\n" : "");
        server.reply("226 Done\r\n");
    });
    // Every RETR is answered with the same five bytes, whatever the name, so any file written
    // anywhere shows up in the sandbox scan.
    server.serveEveryFileAs("hello");
    FtpTestClient client(server.port());
    ASSERT_TRUE(client.logOn());
    QTemporaryDir sandbox;
    // The chosen folder is nested two levels inside the sandbox, so names that climb out still
    // land inside the sandbox where the scan can see them. For example, "../../escape1" taken from
    // chosen/pub/ resolves to sandbox/inner/escape1.
    const QString target = sandbox.path() + "/inner/chosen/";
    QDir().mkpath(target);
    ASSERT_NE(client.list("/"), nullptr);
    EXPECT_TRUE(client.downloadTransferList(target, {"/pub/"}));
    EXPECT_TRUE(QFile::exists(target + "pub/good.txt"));
    QStringList outside;
    // The scan visits every file under the sandbox, including hidden ones, and records any whose
    // path does not start with the chosen folder.
    QDirIterator it(sandbox.path(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.startsWith(target))
            outside.append(path);
    }
    EXPECT_TRUE(outside.isEmpty()) << outside.join(", ").toStdString();
    // At least one entry must have been refused and logged in red with "outside the folder".
    EXPECT_TRUE(client.host.logged(FtpLogColour::Red, "outside the folder"));
}

// The SYST reply is "215 " followed by 4 MiB of 'A', with its CRLF sent in a second write. The
// client has to bound the line before its end arrives.
TEST(FtpScripted, UnboundedReplyLineIsCutAndTheSessionGoesOn)
{
    ScriptedFtpServer server;
    server.on("SYST", [&](const QString&) {
        server.reply("215 " + QByteArray(4 * 1024 * 1024, 'A'));
        server.reply("\r\n");
    });
    FtpTestClient client(server.port());
    ASSERT_TRUE(client.logOn());
    qsizetype longest = 0;
    for (const auto& line : client.host.log)
        longest = std::max(longest, line.second.size());
    // No logged line may exceed 8200 characters. The session must still finish logging on and
    // report "/" as the start folder, so the cut line does not derail the replies that follow.
    EXPECT_LE(longest, 8200);
    EXPECT_EQ(client.session.StartFolder(), "/");
}

// The first listing line carries a 3 MiB name and the second line is ordinary.
TEST(FtpScripted, UnboundedListingLineIsCut)
{
    ScriptedFtpServer server;
    server.listing = "-rw-r--r-- 1 o g 5 Jan 15 10:30 " + QByteArray(3 * 1024 * 1024, 'n') + "\r\n"
                     + "-rw-r--r-- 1 o g 5 Jan 15 10:30 after\r\n";
    FtpTestClient client(server.port());
    ASSERT_TRUE(client.logOn());
    const cFTPList* list = client.list("/");
    ASSERT_NE(list, nullptr);
    // Both entries must be there, so the cut does not swallow the next line.
    ASSERT_EQ(list->FileNumb(), 2);
    // The long name is kept to at most 8192 characters.
    EXPECT_LE(list->FileName(0).size(), 8192);
    EXPECT_EQ(list->FileName(1), "after");
}

namespace {

using Step = ScriptedFtpServer::Step;

// Passive and active data connections.
class FtpScriptedTransfer : public ::testing::TestWithParam<bool> {
protected:
    // The parameter picks passive (true) or active (false) data connections. Each test below runs
    // once in each mode.
    bool passive() const { return GetParam(); }
};

// The data connection's opening, its bytes, its close and the final reply, in the orders servers
// and a loaded machine give them.
struct TransferOrder {
    // Shown through SCOPED_TRACE, so a failure names the order that caused it.
    const char* name;
    // Builds the steps for the given file bytes, so every order replays the same content and the
    // test can compare the result byte for byte.
    QList<Step> (*steps)(const QByteArray& data);
};

// Each order below must still give a complete download. The client has to wait for both the data
// connection's close and the final 226, in whichever order they come.
const TransferOrder kOrders[] = {
    {"final reply before the connection", [](const QByteArray& data) {
         // Both the 150 and the 226 come before the data connection is even opened.
         return QList<Step>{Step::reply("150 Opening (120000 bytes)\r\n"),
                            Step::reply("226 Transfer complete\r\n"), Step::connectData(),
                            Step::send(data), Step::close()};
     }},
    {"connection, data and close before any reply", [](const QByteArray& data) {
         // The data connection opens, delivers everything and closes before any reply. The 50 ms
         // pause lets the close land before the 150 is sent.
         return QList<Step>{Step::connectData(), Step::send(data), Step::close(),
                            Step::pause(50), Step::reply("150 Opening (120000 bytes)\r\n"),
                            Step::reply("226 Transfer complete\r\n")};
     }},
    {"final reply while data still flows", [](const QByteArray& data) {
         // The 226 arrives after only 1000 of the 120000 bytes. The 300 ms pause before the
         // remaining 119000 bytes checks that the final reply alone does not end the transfer.
         return QList<Step>{Step::reply("150 Opening (120000 bytes)\r\n"), Step::pause(20), Step::send(data.left(1000)),
                            Step::reply("226 Transfer complete\r\n"), Step::pause(300),
                            Step::send(data.mid(1000)), Step::close()};
     }},
    {"final reply after the client closed", [](const QByteArray& data) {
         // The server keeps the data connection open and sends 226 only after the client closes
         // it. The client must end the read by itself once it has the 120000 bytes given in the
         // item.
         return QList<Step>{Step::reply("150 Opening (120000 bytes)\r\n"), Step::send(data),
                            Step::closeWhenClientDoes(), Step::reply("226 Transfer complete\r\n")};
     }},
    {"data in pieces with pauses", [](const QByteArray& data) {
         // The data arrives as 40000 + 40000 + 40000 = 120000 bytes, with 20 ms gaps between
         // pieces, so each pause must not look like the end.
         return QList<Step>{Step::reply("150 Opening (120000 bytes)\r\n"), Step::send(data.left(40000)),
                            Step::pause(20), Step::send(data.mid(40000, 40000)),
                            Step::pause(20), Step::send(data.mid(80000)),
                            Step::reply("226 Transfer complete\r\n"), Step::close()};
     }},
};

} // namespace

// Two files per order, so the second RETR also checks that the session is ready again after the
// first one ends in that order.
TEST_P(FtpScriptedTransfer, DownloadEndsWithBothItsCloseAndItsFinalReplyInAnyOrder)
{
    const QByteArray data = pattern(120000, 3);
    for (const TransferOrder& order : kOrders) {
        SCOPED_TRACE(order.name);
        ScriptedFtpServer server;
        // Every RETR plays the same order with the same bytes, so a.bin and b.bin must both equal
        // data.
        server.on("RETR", [&](const QString&) { server.play(order.steps(data)); });
        FtpTestClient client(server.port(), passive());
        ASSERT_TRUE(client.logOn());
        QTemporaryDir target;
        EXPECT_TRUE(client.downloadBatch(target.path(), {"a.bin?120,000", "b.bin?120,000"}));
        EXPECT_EQ(readAll(target.path() + "/a.bin"), data);
        EXPECT_EQ(readAll(target.path() + "/b.bin"), data);
        EXPECT_TRUE(client.host.logged(FtpLogColour::Magenta, "Downloading 'a.bin' is successful."));
        EXPECT_TRUE(client.host.logged(FtpLogColour::Magenta, "Downloading 'b.bin' is successful."));
        EXPECT_FALSE(client.session.IsBusy());
    }
}

// Each loop iteration gets a fresh server and client, so the two sizes cannot affect each other.
TEST_P(FtpScriptedTransfer, LateFailureReplyFailsTheTransferItEndsAndNoOther)
{
    // The listing's size, or none: a file of unknown size ends short without anyone noticing
    // but its final reply.
    for (const char* size : {"120,000", "unknown"}) {
        SCOPED_TRACE(size);
        ScriptedFtpServer server;
        server.on("RETR", [&](const QString& name) {
            // Only bad.bin is cut: 60000 bytes, then the 426 after the client closes. Any other
            // name gets five bytes and a normal 226.
            if (name == "bad.bin")
                server.play({Step::reply("150 Opening data connection\r\n"),
                             Step::send(pattern(60000, 1)), Step::closeWhenClientDoes(),
                             Step::reply("426 Connection closed; transfer aborted.\r\n")});
            else
                server.play({Step::reply("150 Opening (5 bytes)\r\n"), Step::send("hello"),
                             Step::close(), Step::reply("226 Transfer complete\r\n")});
        });
        FtpTestClient client(server.port(), passive());
        ASSERT_TRUE(client.logOn());
        QTemporaryDir target;
        // The size is appended after "?" as the item's listed size, once as "120,000" and once as
        // "unknown". good.bin follows it to show that the 426 fails only bad.bin.
        EXPECT_TRUE(client.downloadBatch(target.path(), {QStringLiteral("bad.bin?") + size, "good.bin?5"}));
        EXPECT_TRUE(client.host.logged(FtpLogColour::Red, "Downloading 'bad.bin' is failed."));
        EXPECT_FALSE(client.host.logged(FtpLogColour::Magenta, "Downloading 'bad.bin' is successful."));
        // No local bad.bin existed before, and none may remain, so the 60000 bytes received are
        // not kept.
        EXPECT_FALSE(QFile::exists(target.path() + "/bad.bin"));
        EXPECT_TRUE(client.host.logged(FtpLogColour::Magenta, "Downloading 'good.bin' is successful."));
        EXPECT_EQ(readAll(target.path() + "/good.bin"), "hello");
    }
}

// The user stops a download; the server answers the next command at once and only later sends
// the stopped transfer's "426". That late reply must not be taken as the next command's answer.
TEST_P(FtpScriptedTransfer, AStoppedTransfersLateReplyNeverAnswersTheNextCommand)
{
    // cut.bin sends 40000 bytes, waits for the client to close, then holds its 426 for 1500 ms. By
    // then the next batch's commands are already under way.
    const QByteArray data = pattern(120000, 4);
    ScriptedFtpServer server;
    server.on("RETR", [&](const QString& name) {
        if (name == "cut.bin")
            server.play({Step::reply("150 Opening data connection\r\n"), Step::send(data.left(40000)),
                         Step::closeWhenClientDoes(), Step::pause(1500),
                         Step::reply("426 Connection closed; transfer aborted.\r\n")});
        else
            server.play({Step::reply("150 Opening (120000 bytes)\r\n"), Step::send(data), Step::close(),
                         Step::reply("226 Transfer complete\r\n")});
    });
    FtpTestClient client(server.port(), passive());
    ASSERT_TRUE(client.logOn());
    // Cancels at the first progress that reports received bytes. The canceled check keeps later
    // progress signals from cancelling a second time.
    const QMetaObject::Connection cut = QObject::connect(&client.session, &FtpSession::ProgressChanged,
                                                         [&client](const FtpProgress& progress) {
        if (progress.fileValue > 0 && !client.host.canceled)
            client.host.cancel();
    });
    QTemporaryDir target;
    // A cancelled batch returns false, unlike a batch in which a file merely failed.
    EXPECT_FALSE(client.downloadBatch(target.path(), {"cut.bin?120,000"}));
    // Disconnected before the second batch, otherwise its first progress would cancel it too.
    QObject::disconnect(cut);
    ASSERT_TRUE(client.host.canceled);
    // The late 426 lands during this batch. The batch must still succeed, and the log text is
    // printed if it does not.
    EXPECT_TRUE(client.downloadBatch(target.path(), {"whole.bin?120,000"})) << client.host.logText().toStdString();
    EXPECT_EQ(readAll(target.path() + "/whole.bin"), data);
    EXPECT_TRUE(client.host.logged(FtpLogColour::Magenta, "Downloading 'whole.bin' is successful."));
    EXPECT_FALSE(client.session.IsBusy());
}

// In every case a file named kept.bin with the user's text already exists. It may change only when
// the whole 120000 bytes arrive.
TEST_P(FtpScriptedTransfer, AFailedDownloadLeavesTheLocalFileItWouldReplace)
{
    // The local file is replaced only by a complete copy; a download that fails, early or
    // late, leaves it as it was and leaves nothing else behind.
    const struct {
        const char* name;
        QList<Step> steps;
        bool replaced;
    } cases[] = {
        {"refused", {Step::reply("550 Permission denied\r\n")}, false},
        {"dropped mid-file", {Step::reply("150 Opening (120000 bytes)\r\n"), Step::send(pattern(60000, 1)),
                              Step::closeWhenClientDoes(), Step::reply("426 Transfer aborted\r\n")}, false},
        {"short, called complete", {Step::reply("150 Opening (120000 bytes)\r\n"), Step::send(pattern(60000, 1)),
                                    Step::close(), Step::reply("226 Transfer complete\r\n")}, false},
        {"complete", {Step::reply("150 Opening (120000 bytes)\r\n"), Step::send(pattern(120000, 1)),
                      Step::close(), Step::reply("226 Transfer complete\r\n")}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedFtpServer server;
        server.on("RETR", [&](const QString&) { server.play(c.steps); });
        FtpTestClient client(server.port(), passive());
        ASSERT_TRUE(client.logOn());
        QTemporaryDir target;
        const QString local = target.path() + "/kept.bin";
        ASSERT_TRUE(writeFile(local, "the user's own copy"));
        // The batch returns true in every case. Success or failure shows only in the file and in
        // the magenta log line.
        EXPECT_TRUE(client.downloadBatch(target.path(), {"kept.bin?120,000"}));
        EXPECT_EQ(readAll(local), c.replaced ? pattern(120000, 1) : QByteArray("the user's own copy"));
        EXPECT_EQ(client.host.logged(FtpLogColour::Magenta, "Downloading 'kept.bin' is successful."), c.replaced);
        // kept.bin must be the only file left, with no side file from the attempt.
        EXPECT_EQ(QDir(target.path()).entryList(QDir::Files | QDir::Hidden).join(", ").toStdString(), "kept.bin");
    }
}

// The 150 announces 100 bytes, but only "first bytes" (11 bytes) is sent, and there is no close
// and no final reply.
TEST_P(FtpScriptedTransfer, DownloadThatReceivesNothingAsksTheWaitQuestion)
{
    ScriptedFtpServer server;
    server.on("RETR", [&](const QString&) {
        server.play({Step::reply("150 Opening (100 bytes)\r\n"), Step::send("first bytes")});
    });
    FtpTestClient client(server.port(), passive());
    ASSERT_TRUE(client.logOn());
    // A 1 second wait, so the stalled transfer raises the wait question quickly. Answer 1 stops
    // waiting.
    client.session.SetWaitTime(1);
    prompt().expect(QuestionKind::MessageBox, "Do you want to wait the server response ?", 1);
    QTemporaryDir target;
    // The return value is not checked. The outcome is checked through the red log line and the
    // missing file.
    client.downloadBatch(target.path(), {"stalled.bin?100"});
    EXPECT_TRUE(prompt().allAnswered());
    EXPECT_TRUE(client.host.logged(FtpLogColour::Red, "Downloading 'stalled.bin' is failed."));
    // The 11 bytes received are not left behind as a local file.
    EXPECT_FALSE(QFile::exists(target.path() + "/stalled.bin"));
}

TEST_P(FtpScriptedTransfer, EmptyFilesGoBothWays)
{
    ScriptedFtpServer server;
    QByteArray stored = "<nothing>";
    // The 150 is followed by a close with nothing sent, then 226, so a zero-byte transfer must
    // still produce a zero-byte file.
    server.on("RETR", [&](const QString&) {
        server.play({Step::reply("150 Opening (0 bytes)\r\n"), Step::close(),
                     Step::reply("226 Transfer complete\r\n")});
    });
    server.on("STOR", [&](const QString&) {
        stored.clear();
        // The server sends no bytes of its own and replies 226 only once the client closes, so the
        // client must close an upload with nothing to send.
        server.play({Step::reply("150 Ok to send data\r\n"), Step::closeWhenClientDoes(),
                     Step::reply("226 Transfer complete\r\n")});
    });
    FtpTestClient client(server.port(), passive());
    ASSERT_TRUE(client.logOn());
    QTemporaryDir local;
    EXPECT_TRUE(client.downloadBatch(local.path(), {"empty.txt?0"}));
    EXPECT_TRUE(QFileInfo(local.path() + "/empty.txt").isFile());
    EXPECT_EQ(QFileInfo(local.path() + "/empty.txt").size(), 0);
    EXPECT_TRUE(client.host.logged(FtpLogColour::Magenta, "Downloading 'empty.txt' is successful."));
    // The empty file just downloaded is uploaded back, and the server must receive "STOR
    // empty.txt".
    EXPECT_TRUE(client.uploadBatch(local.path(), {"empty.txt?0"}));
    EXPECT_TRUE(server.received.contains("STOR empty.txt"));
    EXPECT_TRUE(client.host.logged(FtpLogColour::Magenta, "Uploading 'empty.txt' is successful."));
}

TEST_P(FtpScriptedTransfer, AnUploadTheServerCutShortIsAFailure)
{
    // The server drops the data connection before it has the whole file; whatever its final
    // reply, the upload failed, and the local file stays whole.
    for (const QByteArray& finalReply : {QByteArray("226 Transfer complete\r\n"), QByteArray("426 Connection closed\r\n")}) {
        SCOPED_TRACE(finalReply.constData());
        ScriptedFtpServer server;
        server.on("STOR", [&](const QString&) {
            // The data connection is closed right after 150, and the final reply follows 200 ms
            // later.
            server.play({Step::reply("150 Ok to send data\r\n"), Step::close(), Step::pause(200), Step::reply(finalReply)});
        });
        FtpTestClient client(server.port(), passive());
        ASSERT_TRUE(client.logOn());
        QTemporaryDir local;
        // 8 * 1024 * 1024 = 8,388,608 bytes, the same number written as the item's size.
        const QByteArray data = pattern(8 * 1024 * 1024, 5);
        ASSERT_TRUE(writeFile(local.path() + "/big.bin", data));
        // Here the batch returns false, unlike the download batches above whose files failed.
        EXPECT_FALSE(client.uploadBatch(local.path(), {"big.bin?8,388,608"}));
        EXPECT_TRUE(client.host.logged(FtpLogColour::Red, "Uploading 'big.bin' is failed."));
        EXPECT_FALSE(client.host.logged(FtpLogColour::Magenta, "is successful"));
        // The local file must still hold all 8,388,608 bytes after the failed upload.
        EXPECT_EQ(readAll(local.path() + "/big.bin"), data);
        EXPECT_FALSE(client.session.IsBusy());
    }
}

TEST_P(FtpScriptedTransfer, CancelAfterTheFinalReplyEndsTheTransferAtOnce)
{
    // The server called the transfer complete but holds its data connection open: the user's
    // Cancel ends the transfer, cancelled, without waiting for a close that does not come. What
    // arrived is dropped; a file the user had stays whole.
    for (const bool had : {false, true}) {
        SCOPED_TRACE(had ? "over the user's file" : "a new file");
        ScriptedFtpServer server;
        server.on("RETR", [&](const QString&) {
            // After 1000 bytes and a 226, the server pauses for 600000 ms with the data connection
            // still open.
            server.play({Step::reply("150 Opening (120000 bytes)\r\n"), Step::send(pattern(1000, 2)),
                         Step::reply("226 Transfer complete\r\n"), Step::pause(600000)});
        });
        FtpTestClient client(server.port(), passive());
        ASSERT_TRUE(client.logOn());
        // A wait time of 600 s keeps the wait question from appearing, which the empty asked()
        // check confirms. Only the cancel ends the transfer.
        client.session.SetWaitTime(600);
        // Cancels as soon as the 226 is logged, which is the point where only the data close is
        // still missing.
        client.host.onLog = [&](const QString& text) {
            if (text.startsWith("226"))
                client.host.cancel();
        };
        QTemporaryDir target;
        const QString local = target.path() + "/held.bin";
        if (had) {
            ASSERT_TRUE(writeFile(local, "the user's own copy"));
        }
        EXPECT_FALSE(client.downloadBatch(target.path(), {"held.bin?120,000"}));
        EXPECT_TRUE(client.host.canceled);
        EXPECT_TRUE(client.host.logged(FtpLogColour::Red, "Downloading file(s) is aborted by user."));
        EXPECT_EQ(client.session.Command().State(), CommandState::Cancelled);
        EXPECT_FALSE(client.session.IsBusy());
        EXPECT_TRUE(prompt().asked().isEmpty());
        if (had) {
            EXPECT_EQ(readAll(local), QByteArray("the user's own copy"));
        }
        // With no earlier file, the folder must be empty, so none of the 1000 bytes is kept. With
        // one, only held.bin remains, unchanged.
        EXPECT_EQ(QDir(target.path()).entryList(QDir::Files | QDir::Hidden).join(", ").toStdString(), had ? "held.bin" : "");
    }
}

// The suffixes "Passive" and "Active" are added to the test names.
INSTANTIATE_TEST_SUITE_P(Modes, FtpScriptedTransfer, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Passive" : "Active"; });

TEST(FtpScripted, ADownloadReplacesALinkAndNotWhatItPointsTo)
{
    ScriptedFtpServer server;
    server.on("RETR", [&](const QString&) {
        server.play({Step::reply("150 Opening (5 bytes)\r\n"), Step::send("fresh"), Step::close(),
                     Step::reply("226 Transfer complete\r\n")});
    });
    FtpTestClient client(server.port());
    ASSERT_TRUE(client.logOn());
    QTemporaryDir sandbox;
    const QString outside = sandbox.path() + "/outside.txt";
    ASSERT_TRUE(writeFile(outside, "untouched"));
    const QString target = sandbox.path() + "/chosen";
    ASSERT_TRUE(QDir().mkpath(target));
    // In the chosen folder, a.txt is a symbolic link to a file outside it.
    ASSERT_TRUE(QFile::link(outside, target + "/a.txt"));
    EXPECT_TRUE(client.downloadBatch(target, {"a.txt?5"}));
    EXPECT_EQ(readAll(outside), "untouched");
    // After the download, a.txt must be a plain file holding "fresh", and the link's target must
    // still read "untouched".
    EXPECT_FALSE(QFileInfo(target + "/a.txt").isSymLink());
    EXPECT_EQ(readAll(target + "/a.txt"), "fresh");
}

TEST(FtpScripted, ALineBreakInANameNeverBecomesACommandOfItsOwn)
{
    // Servers read a command up to a line feed, so a name holding one would carry a second
    // command; a carriage return may split it on others.
    for (const QString& name : {QStringLiteral("x\nDELE keep.txt"), QStringLiteral("x\rDELE keep.txt")}) {
        ScriptedFtpServer server;
        FtpTestClient client(server.port());
        ASSERT_TRUE(client.logOn());
        QTemporaryDir local;
        // The local file is created under that name with 7 bytes, matching the "?7" in the item.
        ASSERT_TRUE(writeFile(local.path() + "/" + name, "payload"));
        EXPECT_FALSE(client.uploadBatch(local.path(), {name + "?7"}));
        EXPECT_TRUE(client.host.logged(FtpLogColour::Red, "is failed."));
        // The server must not have received any DELE. On failure, every command it did receive is
        // printed.
        EXPECT_TRUE(server.received.filter("DELE").isEmpty()) << server.received.join(" | ").toStdString();
        EXPECT_FALSE(client.session.IsBusy());
        // The session goes on.
        EXPECT_TRUE(client.keepAlive());
    }
}

TEST(FtpScripted, HangUpOnUserSendsNoPassword)
{
    ScriptedFtpServer server;
    // The server drops the connection as soon as USER arrives, before replying.
    server.on("USER", [&](const QString&) { server.hangUp(); });
    FtpTestClient client(server.port());
    EXPECT_FALSE(client.logOn());
    // PASS must appear neither in the client's log nor among the commands the server received.
    EXPECT_FALSE(client.host.logText().contains("PASS"));
    EXPECT_FALSE(server.received.filter("PASS").size() > 0);
    EXPECT_EQ(client.session.Command().State(), CommandState::Failed);
    EXPECT_TRUE(prompt().asked().isEmpty());
}

TEST(FtpScripted, HangUpDuringACommandEndsItWithoutWaiting)
{
    ScriptedFtpServer server;
    server.on("CWD", [&](const QString&) {
        // The 421 is sent first and the connection is closed right after. The client must log the
        // reply in red and not wait for more.
        server.reply("421 Service closing\r\n");
        server.hangUp();
    });
    server.on("MKD", [&](const QString&) { server.hangUp(); });
    FtpTestClient client(server.port());
    ASSERT_TRUE(client.logOn());
    EXPECT_FALSE(client.changeFolder("/pub/"));
    EXPECT_TRUE(client.host.logged(FtpLogColour::Red, "421 Service closing"));
    // Both flags must be down, so the dropped connection is noticed as part of this command.
    EXPECT_FALSE(client.session.IsConnected());
    EXPECT_FALSE(client.session.IsBusy());
    // The next command finds the connection gone and is not sent.
    EXPECT_FALSE(client.keepAlive());
    // The NOOP from keepAlive fails without ever reaching the server.
    EXPECT_FALSE(server.received.contains("NOOP"));
    EXPECT_TRUE(prompt().asked().isEmpty());
}

TEST(FtpScripted, SilentHangUpWhileWaitingIsNoticed)
{
    ScriptedFtpServer server;
    // The server hangs up on NOOP without replying. The failure has to come from the closed
    // connection, since the test expects no wait question.
    server.on("NOOP", [&](const QString&) { server.hangUp(); });
    FtpTestClient client(server.port());
    ASSERT_TRUE(client.logOn());
    EXPECT_FALSE(client.keepAlive());
    EXPECT_EQ(client.session.Command().State(), CommandState::Failed);
    EXPECT_TRUE(prompt().asked().isEmpty());
}

TEST(FtpScripted, ClosedWaitQuestionMeansNo)
{
    ScriptedFtpServer server;
    server.on("NOOP", [](const QString&) {});
    FtpTestClient client(server.port());
    ASSERT_TRUE(client.logOn());
    client.session.SetWaitTime(1);
    // The answer -1 closes the question without choosing a button. It must end the wait like "no",
    // after exactly one question.
    prompt().expect(QuestionKind::MessageBox, "Do you want to wait the server response ?", -1);
    EXPECT_FALSE(client.keepAlive());
    EXPECT_EQ(prompt().asked().size(), 1);
    EXPECT_EQ(client.session.Command().State(), CommandState::Failed);
    EXPECT_FALSE(client.session.IsBusy());
}

TEST(FtpScripted, NamesAreDownloadedAsTheServerWroteThem)
{
    ScriptedFtpServer server;
    server.on("LIST", [&](const QString& folder) {
        server.reply("150 Here it comes\r\n");
        // The "/pub" listing has names with "?", two inner blanks, a leading blank and " -> " in a
        // plain file's name, plus a folder named "q?dir".
        if (folder == "/pub")
            server.sendData("-rw-r--r-- 1 o g 9 Jan 15 10:30 what?.txt\r\n"
                            "-rw-r--r-- 1 o g 15 Jan 15 10:30 two  blanks\r\n"
                            "-rw-r--r-- 1 o g 12 Jan 15 10:30  leading\r\n"
                            "-rw-r--r-- 1 o g 6 Jan 15 10:30 a -> b\r\n"
                            "drwxr-xr-x 2 o g 512 Jan 15 10:30 q?dir\r\n");
        else if (folder == "/pub/q?dir")
            server.sendData("-rw-r--r-- 1 o g 6 Jan 15 10:30 inner\r\n");
        else
            server.sendData("drwxr-xr-x 2 o g 512 Jan 15 10:30 pub\r\n");
        server.reply("226 Done\r\n");
    });
    // Each file holds its own name as the server has it.
    server.on("RETR", [&](const QString& path) {
        // Each file's content is the last segment of the RETR path, so a file's bytes show which
        // name the client actually requested.
        const QByteArray name = path.section('/', -1).toUtf8();
        server.play({Step::reply(QStringLiteral("150 Opening (%1 bytes)\r\n").arg(name.size()).toUtf8()),
                     Step::send(name), Step::close(), Step::reply("226 Done\r\n")});
    });
    FtpTestClient client(server.port());
    ASSERT_TRUE(client.logOn());
    ASSERT_NE(client.list("/"), nullptr);
    QTemporaryDir target;
    EXPECT_TRUE(client.downloadTransferList(target.path(), {"/pub/"}));
    // Each local file must exist under the name exactly as listed and hold that same name,
    // including " leading" with its blank and "inner" inside "q?dir". For each name, no red "is
    // failed" line may have been logged.
    for (const char* name : {"what?.txt", "two  blanks", " leading", "a -> b", "q?dir/inner"}) {
        EXPECT_EQ(readAll(target.path() + "/pub/" + name), QString(name).section('/', -1).toUtf8()) << name;
        EXPECT_FALSE(client.host.logged(FtpLogColour::Red, QStringLiteral("'%1' is failed").arg(QString(name).section('/', -1))));
    }
}
