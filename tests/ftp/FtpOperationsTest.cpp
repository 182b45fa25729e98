// The session's operations against a scripted server: what each sends, in which order, and how
// each reply moves it on.
#include "tests/ftp/FtpTestClient.h"
#include "tests/ftp/ScriptedFtpServer.h"
#include "tests/support/ScriptedPrompt.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using namespace duopane::test;
using platform::QuestionKind;

namespace {

// replies replaces the scripted server's answer for a verb; other verbs get its default.
// remoteFolder is the folder from the settings, empty for none; startFolder is the expected start
// and current folder, empty when log-on fails.
struct LogOnCase {
    const char* name;
    QHash<QString, QByteArray> replies;   // verb → its one reply
    QString remoteFolder;
    bool loggedOn;
    QString startFolder;
    QStringList sent;                     // the commands after the greeting, in order
};

} // namespace

TEST(FtpOperations, LogOnStepsFollowTheReplies)
{
    // Only defaults: USER, PASS, FEAT, SYST, PWD. A 230 to USER skips PASS. A refused USER or PASS
    // ends the sequence there. Refusals of FEAT, SYST or CWD do not stop log-on, and a refused CWD
    // leaves the folder from PWD. A settings folder "/pub/" is sent as "CWD /pub". A 257 with no
    // quoted folder fails log-on.
    const LogOnCase cases[] = {
        {"password asked", {}, {}, true, "/", {"USER tester", "PASS secret", "FEAT", "SYST", "PWD"}},
        {"USER alone is enough", {{"USER", "230 Welcome\r\n"}}, {}, true, "/", {"USER tester", "FEAT", "SYST", "PWD"}},
        {"password refused", {{"PASS", "530 Login incorrect\r\n"}}, {}, false, "", {"USER tester", "PASS secret"}},
        {"USER refused", {{"USER", "530 Not here\r\n"}}, {}, false, "", {"USER tester"}},
        {"refused FEAT, SYST and CWD still log on", {{"FEAT", "500 Unknown command\r\n"}, {"SYST", "502 No\r\n"}, {"CWD", "550 No such folder\r\n"}}, "/pub/", true, "/",
         {"USER tester", "PASS secret", "FEAT", "SYST", "CWD /pub", "PWD"}},
        {"start folder from the settings", {{"PWD", "257 \"/pub\" is current\r\n"}}, "/pub/", true, "/pub/",
         {"USER tester", "PASS secret", "FEAT", "SYST", "CWD /pub", "PWD"}},
        {"PWD without a folder", {{"PWD", "257 somewhere\r\n"}}, {}, false, "", {"USER tester", "PASS secret", "FEAT", "SYST", "PWD"}},
        // MLST facts offered but not sent are asked for; a refusal changes nothing else.
        {"MLST facts asked for", {{"FEAT", "211-Features:\r\n MLST type*;size;modify*;perm;UNIX.mode;unique*;\r\n211 End\r\n"}}, {}, true, "/",
         {"USER tester", "PASS secret", "FEAT", "OPTS MLST type;size;modify;perm;UNIX.mode;", "SYST", "PWD"}},
        {"MLST facts refused", {{"FEAT", "211-Features:\r\n MLST Type;Size*;\r\n211 End\r\n"}, {"OPTS", "501 No\r\n"}}, {}, true, "/",
         {"USER tester", "PASS secret", "FEAT", "OPTS MLST type;size;", "SYST", "PWD"}},
        {"MLST sending what we read", {{"FEAT", "211-Features:\r\n MLST type*;size*;modify*;unique;\r\n211 End\r\n"}}, {}, true, "/",
         {"USER tester", "PASS secret", "FEAT", "SYST", "PWD"}},
    };
    // In the MLST cases OPTS MLST asks for the wanted facts the server offers, when any of them
    // lacks its '*': "size", "perm" and "UNIX.mode" lack it in the first case, so all five are
    // asked; "Type;Size*" gives "type;size;"; with every wanted fact starred, as in the last case,
    // no OPTS is sent.
    for (const LogOnCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedFtpServer server;
        for (auto it = c.replies.cbegin(); it != c.replies.cend(); ++it) {
            // Copied out so the lambda keeps its own reply after the iterator moves on; the server
            // is captured by reference and lives until the end of this iteration.
            const QByteArray reply = it.value();
            server.on(it.key(), [&server, reply](const QString&) { server.reply(reply); });
        }
        FtpTestClient client(server.port());
        client.params.RemoteFolder = c.remoteFolder;
        EXPECT_EQ(client.logOn(), c.loggedOn);
        EXPECT_EQ(client.session.StartFolder().toStdString(), c.startFolder.toStdString());
        EXPECT_EQ(client.session.CurrentFolder().toStdString(), c.startFolder.toStdString());
        EXPECT_EQ(client.session.TreeReady(), c.loggedOn);
        // received holds the commands after the greeting in order; joined with " | " a mismatch
        // shows the whole sequence.
        EXPECT_EQ(server.received.join(" | ").toStdString(), c.sent.join(" | ").toStdString());
        // Log-on must finish without putting any question to the user.
        EXPECT_TRUE(prompt().asked().isEmpty());
    }
}

namespace {

// An empty newName means the input box must not appear; an empty toReply means RNTO must not be
// sent.
struct RenameCase {
    const char* name;
    QByteArray fromReply;
    QString newName;          // the answer to the question; none when it is not asked
    QByteArray toReply;
    bool renamed;
    CommandState state;
};

} // namespace

TEST(FtpOperations, TheFeaturesTheServerAnnouncedAreKeptWithTheConnection)
{
    struct FeatureCase {
        const char* name;
        QByteArray reply;
        bool known, restStream, mlsd, utf8, epsv, authTls;
    };
    const FeatureCase cases[] = {
        {"a full list", "211-Features:\r\n REST STREAM\r\n MLST type*;size*;modify*;\r\n UTF8\r\n EPSV\r\n AUTH TLS\r\n PBSZ\r\n PROT\r\n211 End\r\n",
         true, true, true, true, true, true},
        {"REST without STREAM promises no offsets", "211-Extensions supported:\r\n REST\r\n SIZE\r\n211 END\r\n",
         true, false, false, false, false, false},
        {"methods separated by semicolons", "211-Features\r\n AUTH SSL;TLS-C;TLS\r\n rest stream\r\n211 End\r\n",
         true, true, false, false, false, true},
        {"an empty list", "211 No features\r\n", true, false, false, false, false, false},
        {"FEAT unknown", "500 FEAT not understood\r\n", false, false, false, false, false, false},
    };
    for (const FeatureCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedFtpServer server;
        const QByteArray reply = c.reply;
        server.on("FEAT", [&server, reply](const QString&) { server.reply(reply); });
        FtpTestClient client(server.port());
        ASSERT_TRUE(client.logOn());
        const FtpFeatures& features = client.session.Features();
        EXPECT_EQ(features.Known(), c.known);
        EXPECT_EQ(features.RestStream(), c.restStream);
        // Resuming is offered exactly when REST STREAM was announced.
        EXPECT_EQ(client.session.CanResume(), c.restStream);
        EXPECT_EQ(features.Mlsd(), c.mlsd);
        EXPECT_EQ(features.Utf8(), c.utf8);
        EXPECT_EQ(features.Epsv(), c.epsv);
        EXPECT_EQ(features.AuthTls(), c.authTls);
        // The log-on went on to its last step.
        EXPECT_EQ(server.received.last(), "PWD");
        // After Disconnect the record is cleared, so a later connection starts with features
        // unknown.
        client.session.Disconnect();
        EXPECT_FALSE(client.session.Features().Known());
    }
}

TEST(FtpFeaturesParse, FactsAndParametersAsAnnounced)
{
    // Lines are given as in a FEAT reply, with their leading blank; facts come back upper-cased
    // without '*', in announced order; Parameters returns the rest of the line as sent; Has
    // ignores case.
    const FtpFeatures features = FtpFeatures::Parse({" MLST Type*;Size*;Modify*;Perm;Unique;", " LANG EN*;FR", " TVFS"});
    EXPECT_EQ(features.MlstFacts().join(',').toStdString(), "TYPE,SIZE,MODIFY,PERM,UNIQUE");
    EXPECT_EQ(features.Parameters("lang").toStdString(), "EN*;FR");
    EXPECT_TRUE(features.Has("tvfs"));
    EXPECT_FALSE(features.Has("MDTM"));
    // A server that never stops listing features gets a bounded record.
    QStringList flood;
    // 100000 features: the first is kept and the last is not, so only a prefix is recorded; the
    // exact limit is not pinned down here.
    for (int i = 0; i < 100000; ++i)
        flood.append(QStringLiteral(" X%1").arg(i));
    flood.append(" REST STREAM");
    const FtpFeatures flooded = FtpFeatures::Parse(flood);
    EXPECT_TRUE(flooded.Has("X0"));
    EXPECT_FALSE(flooded.Has("X99999"));
}

TEST(FtpOperations, RenameAsksOnlyOnceTheServerAgreed)
{
    // The name is asked only after a 350; a refused RNFR fails without asking; typing the same
    // name cancels without RNTO; a refused RNTO fails after asking.
    const RenameCase cases[] = {
        {"renamed", "350 Ready for RNTO\r\n", "b.txt", "250 Renamed\r\n", true, CommandState::Succeeded},
        {"RNFR refused", "550 No such file\r\n", {}, {}, false, CommandState::Failed},
        {"RNTO refused", "350 Ready for RNTO\r\n", "b.txt", "553 Not allowed\r\n", false, CommandState::Failed},
        {"same name", "350 Ready for RNTO\r\n", "a.txt", {}, false, CommandState::Cancelled},
    };
    for (const RenameCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedFtpServer server;
        // Capturing c by reference holds within one iteration, because the server is destroyed
        // before c changes.
        server.on("RNFR", [&](const QString&) { server.reply(c.fromReply); });
        server.on("RNTO", [&](const QString&) { server.reply(c.toReply); });
        FtpTestClient client(server.port());
        ASSERT_TRUE(client.logOn());
        // The input box is expected only when there is an answer to give; allAnswered then proves
        // it was asked.
        if (!c.newName.isEmpty())
            prompt().expect(QuestionKind::InputBox, "Type new name:", 1, c.newName);
        EXPECT_EQ(client.renameItem("a.txt"), c.renamed);
        EXPECT_EQ(client.session.Command().State(), c.state);
        EXPECT_TRUE(prompt().allAnswered());
        // RNTO carries the typed name and is sent only in the cases that give it a reply.
        EXPECT_EQ(server.received.filter("RNTO").join(" | ").toStdString(),
                  c.toReply.isEmpty() ? std::string() : ("RNTO " + c.newName).toStdString());
    }
}

TEST(FtpOperations, RenameOntoAListedNameAsksBeforeReplacingIt)
{
    // Most servers replace an existing entry on RNTO without a word.
    for (const int answer : {0, 1, -1}) {
        // Answer 0 replaces: RNTO is sent and succeeds; 1 and -1 both cancel without sending RNTO.
        SCOPED_TRACE(answer);
        ScriptedFtpServer server;
        // The listing read before the rename; "taken.txt" in it is what makes the client ask.
        server.listing = "-rw-r--r-- 1 o g 5 Jan 15 10:30 a.txt\r\n"
                         "-rw-r--r-- 1 o g 5 Jan 15 10:30 taken.txt\r\n";
        server.on("RNFR", [&](const QString&) { server.reply("350 Ready for RNTO\r\n"); });
        server.on("RNTO", [&](const QString&) { server.reply("250 Renamed\r\n"); });
        FtpTestClient client(server.port());
        ASSERT_TRUE(client.logOn());
        // Listing first gives the client the names it checks the new name against.
        ASSERT_NE(client.list("/"), nullptr);
        prompt().expect(QuestionKind::InputBox, "Type new name:", 1, "taken.txt");
        prompt().expect(QuestionKind::MessageBox, "'taken.txt' already exists.", answer);
        EXPECT_EQ(client.renameItem("a.txt"), answer == 0);
        EXPECT_TRUE(prompt().allAnswered());
        EXPECT_EQ(server.received.contains("RNTO taken.txt"), answer == 0);
        EXPECT_EQ(client.session.Command().State(), answer == 0 ? CommandState::Succeeded : CommandState::Cancelled);
    }
}

namespace {

// A tree with a folder whose name holds a blank and links that must never be followed.
void serveTree(ScriptedFtpServer& server, QString& current)
{
    // Keyed by folder without a trailing slash, as CWD and LIST arguments arrive; "ln" and "up"
    // point to /etc and "..", and must be deleted with DELE, never entered.
    const QHash<QString, QByteArray> listings = {
        {"/", "drwxr-xr-x 2 o g 512 Jan 15 10:30 tree\r\n"
              "-rw-r--r-- 1 o g 5 Jan 15 10:30 top.txt\r\n"
              "lrwxrwxrwx 1 o g 4 Jan 15 10:30 ln -> /etc\r\n"},
        {"/tree", "-rw-r--r-- 1 o g 5 Jan 15 10:30 a.txt\r\n"
                  "drwxr-xr-x 2 o g 512 Jan 15 10:30 sub dir\r\n"
                  "lrwxrwxrwx 1 o g 2 Jan 15 10:30 up -> ..\r\n"},
        {"/tree/sub dir", "-rw-r--r-- 1 o g 5 Jan 15 10:30 inner.txt\r\n"},
    };
    // Only folders with a listing are accepted; current follows the server's folder so that a LIST
    // without argument lists it.
    server.on("CWD", [&server, &current, listings](const QString& folder) {
        if (!listings.contains(folder)) {
            server.reply("550 Not a folder\r\n");
            return;
        }
        current = folder;
        server.reply("250 Changed\r\n");
    });
    server.on("LIST", [&server, &current, listings](const QString& folder) {
        server.reply("150 Here it comes\r\n");
        // An empty argument lists the current folder, anything else the named one.
        server.sendData(listings.value(folder.isEmpty() ? current : folder));
        server.reply("226 Done\r\n");
    });
}

} // namespace

TEST(FtpOperations, DeleteTreeEmptiesEachFolderAndRemovesTheDeepestFirst)
{
    // A refused DELE fails the whole deletion, but the other steps are still tried.
    for (const bool refuse : {false, true}) {
        SCOPED_TRACE(refuse ? "a file refused" : "all agreed");
        ScriptedFtpServer server;
        QString current = "/";
        serveTree(server, current);
        // Only /tree/a.txt is refused, and only when refuse is set.
        server.on("DELE", [&](const QString& path) {
            server.reply(refuse && path == "/tree/a.txt" ? "550 Permission denied\r\n" : "250 Deleted\r\n");
        });
        FtpTestClient client(server.port());
        ASSERT_TRUE(client.logOn());
        const cFTPList* list = client.list("/");
        ASSERT_NE(list, nullptr);
        prompt().expect(QuestionKind::MessageBox, "Delete selected 3 files and folders ? ", 0);
        EXPECT_EQ(client.deleteItems({client.indexOf(*list, "tree"), client.indexOf(*list, "top.txt"),
                                              client.indexOf(*list, "ln")}),
                  !refuse);
        EXPECT_TRUE(prompt().allAnswered());
        QStringList removals;
        for (const QString& line : server.received) {
            if (line.startsWith("DELE") || line.startsWith("RMD"))
                removals.append(line);
        }
        // Files and links first, the chosen top.txt and ln before the descent into tree; inside
        // each folder its files and links go before its subfolders, and the RMDs run deepest first
        // with relative paths. The same sequence is expected when a DELE was refused.
        EXPECT_EQ(removals.join(" | ").toStdString(), "DELE /top.txt | DELE /ln | DELE /tree/a.txt | DELE /tree/up | "
                                                      "DELE /tree/sub dir/inner.txt | RMD tree/sub dir | RMD tree");
        // The folder with a blank was listed from inside, and the server left where it was.
        const qsizetype into = server.received.indexOf("CWD /tree/sub dir");
        ASSERT_GE(into, 0);
        EXPECT_EQ(server.received.mid(into).filter("LIST").value(0), "LIST -a");
        // After the deletion both the server and the session are back at "/".
        EXPECT_EQ(current, "/");
        EXPECT_EQ(client.session.CurrentFolder(), "/");
        EXPECT_FALSE(client.session.IsBusy());
    }
}

namespace {

// A server whose every folder exists: CWD goes there and agrees.
void followChangesOfFolder(ScriptedFtpServer& server, QString& current)
{
    // Any folder is accepted, so the tests can follow every CWD the client sends.
    server.on("CWD", [&server, &current](const QString& folder) {
        current = folder;
        server.reply("250 Changed\r\n");
    });
}

// Logs on and deletes one entry of the root folder, agreeing to the question; none when the
// root cannot be listed.
std::optional<bool> deleteFromRoot(FtpTestClient& client, const QString& name)
{
    // nullopt when log-on or the root listing fails, so the caller's EXPECT shows that apart from
    // a failed deletion.
    const cFTPList* list = client.logOn() ? client.list("/") : nullptr;
    if (!list)
        return std::nullopt;
    prompt().expect(QuestionKind::MessageBox, "Delete selected 1 files and folders ? ", 0);
    // The index is -1 when the name is not listed.
    const bool deleted = client.deleteItems({client.indexOf(*list, name)});
    EXPECT_TRUE(prompt().allAnswered());
    return deleted;
}

} // namespace

TEST(FtpOperations, AServerThatTakesNoListOptionsIsListedPlainly)
{
    // Hidden files are asked for with "LIST -a"; servers that take "-a" for a name either refuse
    // it (then they are not asked with it again) or list nothing (asked again each time).
    struct Case {
        const char* server;
        bool refuses;
        const char* lists;
    };
    // A 501 to "-a" means plain LIST from then on; an empty listing for "-a" means a plain retry
    // in every folder, since such a server is asked with "-a" each time.
    const Case cases[] = {
        {"refuses the option", true, "LIST -a /tree | LIST /tree | LIST /tree/sub"},
        {"lists nothing for it", false, "LIST -a /tree | LIST /tree | LIST -a /tree/sub | LIST /tree/sub"},
    };
    const QHash<QString, QByteArray> listings = {
        {"/tree", "-rw-r--r-- 1 o g 5 Jan 15 10:30 a.txt\r\ndrwxr-xr-x 2 o g 512 Jan 15 10:30 sub\r\n"},
        {"/tree/sub", "-rw-r--r-- 1 o g 5 Jan 15 10:30 .inner\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        ScriptedFtpServer server;
        server.keepListOptions = true;
        server.on("LIST", [&](const QString& argument) {
            if (argument.startsWith("-a") && c.refuses) {
                server.reply("501 Unknown option\r\n");
                return;
            }
            server.reply("150 Here it comes\r\n");
            // "-a" succeeds with empty data; plain LIST gets the folder's real listing.
            server.sendData(argument.startsWith("-a") ? QByteArray() : listings.value(argument));
            server.reply("226 Done\r\n");
        });
        // Every download gets the content "hello", so the tree can be fetched.
        server.serveEveryFileAs("hello");
        FtpTestClient client(server.port());
        ASSERT_TRUE(client.logOn());
        QTemporaryDir target;
        EXPECT_TRUE(client.downloadTransferList(target.path(), {"/tree/"})) << client.host.logText().toStdString();
        EXPECT_TRUE(QFile::exists(target.path() + "/tree/a.txt"));
        // ".inner" still arrives, though it was listed by plain LIST.
        EXPECT_TRUE(QFile::exists(target.path() + "/tree/sub/.inner"));
        EXPECT_EQ(server.received.filter("LIST").join(" | ").toStdString(), c.lists);
        EXPECT_FALSE(client.session.IsBusy());
    }
}

TEST(FtpOperations, DeleteTreeNeverReachesOutsideTheChosenFolder)
{
    // Names a server may list that lead elsewhere once joined to the folder's path.
    ScriptedFtpServer server;
    QString current = "/";
    followChangesOfFolder(server, current);
    server.on("LIST", [&](const QString& folder) {
        const QString listed = folder.isEmpty() ? current : folder;
        server.reply("150 Here it comes\r\n");
        // Any folder other than "/" and "/tree" lists "passwd", so a descent into a joined path
        // would show as a DELE of it.
        if (listed == "/")
            server.sendData("drwxr-xr-x 2 o g 512 Jan 15 10:30 tree\r\n");
        else if (listed == "/tree")
            server.sendData("-rw-r--r-- 1 o g 5 Jan 15 10:30 x/../../victim\r\n"
                            "drwxr-xr-x 2 o g 512 Jan 15 10:30 y/../../etc\r\n"
                            "-rw-r--r-- 1 o g 5 Jan 15 10:30 z\\..\\..\\w\r\n"
                            "-rw-r--r-- 1 o g 5 Jan 15 10:30 own.txt\r\n");
        else
            server.sendData("-rw-r--r-- 1 o g 5 Jan 15 10:30 passwd\r\n");
        server.reply("226 Done\r\n");
    });
    FtpTestClient client(server.port());
    // false: the refused names stay, so the deletion as a whole fails.
    EXPECT_EQ(deleteFromRoot(client, "tree"), std::optional<bool>(false));
    QStringList removals;
    for (const QString& line : server.received) {
        if (line.startsWith("DELE") || line.startsWith("RMD"))
            removals.append(line);
    }
    // The folder's own file goes; the rest is refused, so the folder stays and that is a failure.
    EXPECT_EQ(removals.join(" | ").toStdString(), "DELE /tree/own.txt | RMD tree");
    // Each refused name is logged in red.
    EXPECT_TRUE(client.host.logged(FtpLogColour::Red, "Refused to delete 'x/../../victim'"));
    EXPECT_FALSE(client.session.IsBusy());
}

TEST(FtpOperations, DeleteTreeStopsDescendingIntoAFolderThatHoldsItself)
{
    // Every folder lists one more below it; the server gives up itself after many listings.
    const QByteArray name(400, 'd');
    ScriptedFtpServer server;
    QString current = "/";
    followChangesOfFolder(server, current);
    int listings = 0;
    server.on("LIST", [&](const QString&) {
        // After 100 listings the server refuses, which stops any descent at the latest there.
        if (++listings > 100) {
            server.reply("550 Enough\r\n");
            return;
        }
        server.reply("150 Here it comes\r\n");
        server.sendData("drwxr-xr-x 2 o g 512 Jan 15 10:30 " + name + "\r\n");
        server.reply("226 Done\r\n");
    });
    FtpTestClient client(server.port());
    EXPECT_EQ(deleteFromRoot(client, name), std::optional<bool>(false));
    // The client must stop on its own after at most 12 listings, long before the server's limit of
    // 100.
    EXPECT_LE(listings, 12);
    EXPECT_TRUE(client.host.logged(FtpLogColour::Red, "Refused to delete '" + name + "'"));
    EXPECT_FALSE(client.session.IsBusy());
}

TEST(FtpOperations, AReplyThatCameWhileTheWaitQuestionWasOpenStands)
{
    ScriptedFtpServer server;
    // The handler replies nothing, so the keep-alive is left waiting and the question comes up.
    server.on("NOOP", [](const QString&) {});
    FtpTestClient client(server.port());
    ASSERT_TRUE(client.logOn());
    // A short wait time brings the wait question up soon after NOOP.
    client.session.SetWaitTime(1);
    // The reply is sent and taken in while the question is still open, before the answer; the
    // command must still end as succeeded.
    prompt().expect(QuestionKind::MessageBox, "Do you want to wait the server response ?", [&](const platform::Question&) {
        server.reply("200 NOOP ok\r\n");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !client.session.IsPending(); }, 20000));
        return platform::Answer{1, {}};
    });
    EXPECT_TRUE(client.keepAlive());
    EXPECT_TRUE(prompt().allAnswered());
    EXPECT_EQ(client.session.Command().State(), CommandState::Succeeded);
}

TEST(FtpOperations, AFolderListedFromInsideIsLeftEvenWhenItsListingFails)
{
    ScriptedFtpServer server;
    QString current = "/";
    followChangesOfFolder(server, current);
    // Every LIST is refused.
    server.on("LIST", [&](const QString&) { server.reply("550 Cannot list\r\n"); });
    FtpTestClient client(server.port());
    ASSERT_TRUE(client.logOn());
    // The listing fails, yet the client entered "/sub dir" and its last command is "CWD /",
    // leaving the server where it was.
    EXPECT_EQ(client.list("/sub dir/"), nullptr);
    EXPECT_EQ(client.session.Command().State(), CommandState::Failed);
    EXPECT_TRUE(server.received.contains("CWD /sub dir"));
    EXPECT_EQ(server.received.last(), "CWD /");
    EXPECT_EQ(current, "/");
    EXPECT_FALSE(client.session.IsBusy());
}

TEST(FtpOperations, ARefusedPortLeavesNoDataConnectionWaiting)
{
    ScriptedFtpServer server;
    // Active mode with PORT refused.
    server.on("PORT", [&](const QString&) { server.reply("500 PORT not allowed here\r\n"); });
    FtpTestClient client(server.port(), false);
    ASSERT_TRUE(client.logOn());
    EXPECT_EQ(client.list("/"), nullptr);
    EXPECT_EQ(client.session.Command().State(), CommandState::Failed);
    // No LIST follows the refused PORT, and the session is not left busy.
    EXPECT_FALSE(server.received.contains("LIST"));
    EXPECT_FALSE(client.session.IsBusy());
}

TEST(FtpOperations, APassiveReplyWithoutAnAddressEndsTheTransfer)
{
    ScriptedFtpServer server;
    // A 227 with no address in it: the transfer ends before LIST and without asking the user.
    server.on("PASV", [&](const QString&) { server.reply("227 Entering Passive Mode (somewhere).\r\n"); });
    FtpTestClient client(server.port());
    ASSERT_TRUE(client.logOn());
    EXPECT_EQ(client.list("/"), nullptr);
    EXPECT_EQ(client.session.Command().State(), CommandState::Failed);
    EXPECT_FALSE(server.received.contains("LIST"));
    EXPECT_TRUE(prompt().asked().isEmpty());
}
