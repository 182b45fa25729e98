// Transfers that go on where an earlier one stopped: REST after FEAT announced REST STREAM,
// against a scripted server (the replies that decide) and a real one (a real cut).
#include "tests/ftp/FtpTestClient.h"
#include "tests/ftp/PyFtpServer.h"
#include "tests/ftp/ScriptedFtpServer.h"
#include "tests/ftp/TestFiles.h"
#include "tests/support/ScriptedPrompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace duopane::test;
using platform::QuestionKind;
using Step = ScriptedFtpServer::Step;

namespace {

constexpr qsizetype kSize = 120000;

// A server that announces REST STREAM and sends each RETR from the offset the REST before it
// named; `restReply` empty: REST is taken. `ignoresRest`: REST is answered 350 but each RETR
// sends the whole file.
struct RestartingServer {
    explicit RestartingServer(const QByteArray& restReply = {}, bool ignoresRest = false)
    {
        server.on("FEAT", [this](const QString&) { server.reply("211-Features:\r\n SIZE\r\n REST STREAM\r\n211 End\r\n"); });
        server.on("REST", [this, restReply, ignoresRest](const QString& offset) {
            if (!restReply.isEmpty())
                return server.reply(restReply);
            restart = ignoresRest ? 0 : offset.toLongLong();
            server.reply("350 Restarting at " + offset.toLatin1() + "\r\n");
        });
        server.on("RETR", [this, ignoresRest](const QString&) {
            const QByteArray rest = file.mid(std::exchange(restart, 0));
            if (cutAfter > 0) {
                server.play({Step::reply("150 Opening data connection\r\n"), Step::send(rest.left(std::exchange(cutAfter, 0))),
                             Step::closeWhenClientDoes(), Step::reply("426 Connection closed; transfer aborted.\r\n")});
                return;
            }
            // A server sending more than was asked for finds the connection closed by the client.
            server.play({Step::reply("150 Opening data connection\r\n"), Step::send(rest),
                         ignoresRest ? Step::closeWhenClientDoes() : Step::close(), Step::reply("226 Transfer complete\r\n")});
        });
    }
    QStringList sent(const QString& verb) const { return server.received.filter(QRegularExpression("^" + verb + "\\b")); }

    ScriptedFtpServer server;
    QByteArray file = pattern(kSize, 5);
    qint64 restart = 0;
    qsizetype cutAfter = 0;   // the next RETR breaks off after this many bytes
};

// The user's Cancel once a quarter of the file went: the operation, to be waited for.
FtpOperationId cutAQuarterIn(FtpTestClient& client, FtpOperationId id, qint64 size)
{
    auto cut = std::make_shared<QMetaObject::Connection>();
    *cut = QObject::connect(&client.session, &FtpSession::ProgressChanged, [&client, cut, size](const FtpProgress& progress) {
        if (progress.fileValue > double(size) / 4) {
            QObject::disconnect(*cut);
            client.host.cancel();
        }
    });
    QObject::connect(&client.session, &FtpSession::OperationEnded, [cut] { QObject::disconnect(*cut); });
    return id;
}

class FtpResume : public ::testing::TestWithParam<bool> {
protected:
    bool passive() const { return GetParam(); }
};

} // namespace

TEST_P(FtpResume, WhatIsHereDecidesWhereTheDownloadGoesOn)
{
    const QByteArray file = pattern(kSize, 5);
    // Bytes that are not the file's: a download that started again from the beginning shows.
    const QByteArray part(50000, 'k');
    const struct {
        const char* name;
        std::optional<QByteArray> here;
        QString rest;   // the REST sent, if any
        int retrs;
        QByteArray after;
    } cases[] = {
        {"nothing here", std::nullopt, {}, 1, file},
        {"a part", part, "REST 50000", 1, part + file.mid(part.size())},
        {"all of it", file, {}, 0, file},
        {"more than the server has", file + "tail", {}, 1, file},
        {"an empty file", QByteArray(), {}, 1, file},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RestartingServer restarting;
        FtpTestClient client(restarting.server.port(), passive());
        ASSERT_TRUE(client.logOn());
        EXPECT_TRUE(client.session.CanResume());
        QTemporaryDir target;
        const QString local = target.path() + "/big.bin";
        if (c.here) {
            ASSERT_TRUE(writeFile(local, *c.here));
        }
        ASSERT_TRUE(client.finish(client.session.DownloadBatch(target.path(), {"big.bin?120,000"}, true)));
        EXPECT_TRUE(readAll(local) == c.after);
        EXPECT_EQ(restarting.sent("REST").join(',').toStdString(), c.rest.toStdString());
        EXPECT_EQ(restarting.sent("RETR").size(), c.retrs);
        EXPECT_TRUE(client.host.logged(FtpLogColour::Magenta, "Downloading 'big.bin' is successful."));
        EXPECT_EQ(QDir(target.path()).entryList(QDir::Files | QDir::Hidden).join(", ").toStdString(), "big.bin");
        EXPECT_TRUE(prompt().asked().isEmpty());
    }
}

TEST_P(FtpResume, ADownloadCutHalfWayGoesOnFromItsPart)
{
    RestartingServer restarting;
    restarting.cutAfter = 60000;
    FtpTestClient client(restarting.server.port(), passive());
    ASSERT_TRUE(client.logOn());
    QTemporaryDir target;
    const QString local = target.path() + "/big.bin";
    // The cut: the file fails, and what came stays for the next resume.
    ASSERT_TRUE(client.finish(client.session.DownloadBatch(target.path(), {"big.bin?120,000"}, true)));
    EXPECT_TRUE(client.host.logged(FtpLogColour::Red, "Downloading 'big.bin' is failed."));
    const QByteArray part = readAll(local);
    ASSERT_GT(part.size(), 0);
    ASSERT_LT(part.size(), kSize);
    EXPECT_TRUE(part == restarting.file.left(part.size()));

    ASSERT_TRUE(client.finish(client.session.DownloadBatch(target.path(), {"big.bin?120,000"}, true)));
    EXPECT_EQ(restarting.sent("REST").join(',').toStdString(), QStringLiteral("REST %1").arg(part.size()).toStdString());
    EXPECT_TRUE(readAll(local) == restarting.file);
    EXPECT_TRUE(client.host.logged(FtpLogColour::Magenta, "Downloading 'big.bin' is successful."));
}

TEST_P(FtpResume, ARefusedOrIgnoredRestAsksAndNeverAppendsTheFileFromItsStart)
{
    const struct {
        const char* name;
        QByteArray restReply;
        bool ignoresRest;
        const char* logged;
        int retrsBefore;   // the RETRs before the question
    } servers[] = {
        {"REST refused", "502 REST not implemented for this file\r\n", false,
         "Downloading 'big.bin' cannot resume: the server refused REST.", 0},
        {"REST taken, whole file sent", {}, true,
         "Downloading 'big.bin' cannot resume: the server sent more than the rest of the file.", 1},
    };
    for (const auto& server : servers) {
        SCOPED_TRACE(server.name);
        for (const bool again : {true, false}) {
            SCOPED_TRACE(again ? "the whole file again" : "left as it was");
            RestartingServer refusing(server.restReply, server.ignoresRest);
            FtpTestClient client(refusing.server.port(), passive());
            ASSERT_TRUE(client.logOn());
            QTemporaryDir target;
            const QString local = target.path() + "/big.bin";
            const QByteArray part = refusing.file.left(50000);
            ASSERT_TRUE(writeFile(local, part));
            prompt().expect(QuestionKind::MessageBox, "The server cannot resume 'big.bin' where it stopped.\r\nDownload the whole file again ?",
                            again ? 0 : 1);
            ASSERT_TRUE(client.finish(client.session.DownloadBatch(target.path(), {"big.bin?120,000"}, true)));
            EXPECT_TRUE(prompt().allAnswered());
            EXPECT_TRUE(client.host.logged(FtpLogColour::Red, server.logged));
            EXPECT_EQ(refusing.sent("RETR").size(), server.retrsBefore + (again ? 1 : 0));
            EXPECT_TRUE(readAll(local) == (again ? refusing.file : part));
            EXPECT_EQ(client.host.logged(FtpLogColour::Magenta, "Downloading 'big.bin' is successful."), again);
            EXPECT_EQ(QDir(target.path()).entryList(QDir::Files | QDir::Hidden).join(", ").toStdString(), "big.bin");
            // The connection goes on with the next command.
            EXPECT_TRUE(client.keepAlive());
        }
    }
}

TEST_P(FtpResume, WithoutRestStreamNothingIsResumed)
{
    ScriptedFtpServer server;
    server.on("FEAT", [&](const QString&) { server.reply("211-Features:\r\n REST\r\n SIZE\r\n211 End\r\n"); });
    FtpTestClient client(server.port(), passive());
    ASSERT_TRUE(client.logOn());
    EXPECT_FALSE(client.session.CanResume());
}

INSTANTIATE_TEST_SUITE_P(Modes, FtpResume, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Passive" : "Active"; });

// A real server, a real cut: the user's Cancel while the server sends slowly.
TEST(FtpResumeServer, ADownloadCutByCancelAndAnUploadGoOnWhereTheyStopped)
{
    PyFtpServer server(400 * 1024);
    ASSERT_TRUE(server.isRunning());
    const qint64 size = 1200 * 1024;
    const QByteArray down = pattern(size, 8);
    server.writeFile("down.bin", down);
    FtpTestClient client(server.port(), true);
    ASSERT_TRUE(client.logOn());
    ASSERT_TRUE(client.session.CanResume());
    QTemporaryDir local;
    const QString item = QStringLiteral("down.bin?%1").arg(size);
    EXPECT_FALSE(client.finish(cutAQuarterIn(client, client.session.DownloadBatch(local.path(), {item}, true), size)));
    const QByteArray part = readAll(local.path() + "/down.bin");
    ASSERT_GT(part.size(), 0);
    ASSERT_LT(part.size(), size);
    EXPECT_TRUE(part == down.left(part.size()));
    // The server's late "426" for the stopped transfer may come after its answer to the next
    // command (pyftpdlib does so): the next batch's commands still get their own replies.
    ASSERT_TRUE(client.finish(client.session.DownloadBatch(local.path(), {item}, true))) << client.host.logText().toStdString();
    EXPECT_TRUE(readAll(local.path() + "/down.bin") == down);
    EXPECT_TRUE(client.host.logged(FtpLogColour::Blue, QStringLiteral("REST %1").arg(part.size())));

    // An upload: what the server has of the file (the start of it, other bytes than the file's, so
    // a whole new upload would show) is not sent again.
    const QByteArray up = pattern(size, 9);
    ASSERT_TRUE(writeFile(local.path() + "/up.bin", up));
    const QByteArray kept(300000, 'k');
    server.writeFile("up.bin", kept);
    ASSERT_TRUE(client.finish(client.session.UploadBatch(local.path(), {QStringLiteral("up.bin?%1").arg(size)}, true)));
    EXPECT_TRUE(readAll(server.root() + "up.bin") == kept + up.mid(kept.size()));
    EXPECT_TRUE(client.host.logged(FtpLogColour::Blue, QStringLiteral("REST %1").arg(kept.size())));
}
