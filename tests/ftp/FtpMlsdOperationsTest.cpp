// Listings through MLSD against a scripted server: the names a server may send that lead out of
// the folder, and servers that refuse MLSD.
#include "tests/ftp/FtpTestClient.h"
#include "tests/ftp/ScriptedFtpServer.h"
#include "tests/ftp/TestFiles.h"

#include <QDir>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace duopane::test;

namespace {

// The FEAT reply names MLST facts, so the client takes the server for one that lists with MLSD.
constexpr QByteArrayView kFeatures = "211-Features:\r\n MLST type*;size*;modify*;\r\n211 End\r\n";

// Answers FEAT with MLST and MLSD with these folders' lines; LIST with the same entries as ls
// lines, for servers whose MLSD does not work.
void serveFolders(ScriptedFtpServer& server, const QHash<QString, QByteArray>& mlsd, const QHash<QString, QByteArray>& list = {})
{
    server.on("FEAT", [&server](const QString&) { server.reply(kFeatures.toByteArray()); });
    // The folders' lines are captured by value because callers pass a braced temporary that is
    // gone once serveFolders returns. A folder missing from the hash still gets 150 and 226, with
    // an empty listing between them.
    server.on("MLSD", [&server, mlsd](const QString& folder) {
        // The preliminary 150, then the data, then the closing 226: the order an FTP listing reply
        // takes.
        server.reply("150 Here it comes\r\n");
        server.sendData(mlsd.value(folder));
        server.reply("226 Done\r\n");
    });
    server.on("LIST", [&server, list](const QString& folder) {
        server.reply("150 Here it comes\r\n");
        server.sendData(list.value(folder));
        server.reply("226 Done\r\n");
    });
}

} // namespace

// Only ".dot", "good;name=x.txt" and "sub/inner.txt" are plain names here. The facts end at the
// first space, so "good;name=x.txt" is a whole name. The unknown fact "sizd" does not keep "sub"
// from being entered.
TEST(FtpMlsdOperations, NamesThatLeadOutOfTheFolderAreNeverFetchedNorWritten)
{
    ScriptedFtpServer server;
    serveFolders(server, {
        {"/tree", "type=cdir;perm=el; /tree\r\n"
                  "type=pdir;perm=el; /\r\n"
                  "type=dir; ..\r\n"
                  "type=dir; .\r\n"
                  "type=file;size=5; ../escape.txt\r\n"
                  "type=file;size=5; /tmp/absolute.txt\r\n"
                  "type=file;size=5; sub/../../up.txt\r\n"
                  "type=dir; ../../out\r\n"
                  "type=file;size=5; good;name=x.txt\r\n"
                  "type=file;size=5; .dot\r\n"
                  "type=dir;sizd=512; sub\r\n"},
        {"/tree/sub", "type=file;size=5; inner.txt\r\n"},
        {"/tree/out", "type=file;size=5; never.txt\r\n"},
    });
    server.serveEveryFileAs("hello");
    FtpTestClient client(server.port());
    ASSERT_TRUE(client.logOn());
    QTemporaryDir outer;
    const QString target = outer.path() + "/chosen";
    ASSERT_TRUE(QDir().mkpath(target));
    // The files land under target/tree, mirroring the remote folder chosen.
    EXPECT_TRUE(client.downloadTransferList(target, {"/tree/"})) << client.host.logText().toStdString();
    // Files are gathered from outer rather than target, so anything written beside "chosen"
    // through ".." would show up here too.
    EXPECT_EQ(QStringList(filesBelow(outer.path()).keys()).join(" | ").toStdString(), "chosen/tree/.dot | chosen/tree/good;name=x.txt | chosen/tree/sub/inner.txt");
    // The files of a folder are fetched in listing order, and the subfolder's file comes after
    // them.
    EXPECT_EQ(server.received.filter("RETR").join(" | ").toStdString(),
              "RETR tree/good;name=x.txt | RETR tree/.dot | RETR tree/sub/inner.txt");
    // MLSD answered, so no LIST fallback was tried.
    EXPECT_TRUE(server.received.filter("LIST").isEmpty());
}

TEST(FtpMlsdOperations, ARefusedMlsdIsFollowedByList)
{
    // A server that does not know MLSD is not asked again; one that will not list one folder with
    // it is asked with LIST for that folder, and with MLSD again once its LIST failed too.
    struct Case {
        const char* name;
        QByteArray refusal;
        bool listRefused;
        bool listed;
        const char* sent;
    };
    // For example, "500" makes MLSD /a fail, so LIST /a follows, and /b is asked with LIST alone.
    // With "451" neither folder falls back to LIST, and both listings fail.
    const Case cases[] = {
        {"unknown command", "500 Unknown command\r\n", false, true, "MLSD /a | LIST /a | LIST /b"},
        {"not implemented", "502 Not implemented\r\n", false, true, "MLSD /a | LIST /a | LIST /b"},
        {"LIST works where MLSD would not", "550 Cannot\r\n", false, true, "MLSD /a | LIST /a | LIST /b"},
        {"neither lists the folder", "550 No such folder\r\n", true, false, "MLSD /a | LIST /a | MLSD /b | LIST /b"},
        {"a passing trouble", "451 Try later\r\n", false, false, "MLSD /a | MLSD /b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedFtpServer server;
        serveFolders(server, {}, {{"/a", "-rw-r--r-- 1 o g 5 Jan 15 10:30 a.txt\r\n"}, {"/b", "-rw-r--r-- 1 o g 5 Jan 15 10:30 b.txt\r\n"}});
        // This handler takes the place of the MLSD answer serveFolders set up, as the expected
        // commands show.
        server.on("MLSD", [&](const QString&) { server.reply(c.refusal); });
        if (c.listRefused)
            server.on("LIST", [&](const QString&) { server.reply("550 No such folder\r\n"); });
        FtpTestClient client(server.port());
        ASSERT_TRUE(client.logOn());
        // A null list means the folder could not be listed at all.
        const cFTPList* a = client.list("/a");
        const cFTPList* b = client.list("/b");
        EXPECT_EQ(a != nullptr, c.listed);
        EXPECT_EQ(b != nullptr, c.listed);
        if (c.listed) {
            EXPECT_EQ(client.indexOf(*a, "a.txt"), 0);
            EXPECT_EQ(client.indexOf(*b, "b.txt"), 0);
        }
        QStringList listings;
        // Only listing commands are kept, in the order the server received them.
        for (const QString& line : server.received) {
            if (line.startsWith("MLSD") || line.startsWith("LIST"))
                listings.append(line);
        }
        EXPECT_EQ(listings.join(" | ").toStdString(), c.sent);
        // A refusal must not leave the session waiting on a reply.
        EXPECT_FALSE(client.session.IsBusy());
    }
}
