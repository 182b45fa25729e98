// The SFTP engine against a real OpenSSH server on loopback, started by the test with its own
// configuration and host key; the user's keys, known_hosts and agent live in the test's HOME.
#include "tests/ftp/SftpTestClient.h"
#include "tests/ftp/SshdServer.h"
#include "tests/ftp/TestFiles.h"
#include "tests/support/SlowMount.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TickGapMeter.h"

#include "ftp/engine/SftpProtocol.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace duopane::test;

namespace {

// Each test gets a fresh .ssh folder in the test's HOME, holding a new ed25519 key that is
// authorized on a freshly started sshd kept under the temporary folder, plus an empty remote
// folder.
class SftpServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A non-empty reason means sshd cannot run here, and the test is skipped instead of
        // failing.
        const QString why = SshdServer::Unavailable();
        if (!why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ssh = QDir::homePath() + QStringLiteral("/.ssh");
        // Cleared first, so no key or known_hosts left by an earlier test can decide this one.
        QDir(ssh).removeRecursively();
        QDir().mkpath(ssh);
        ASSERT_TRUE(SshdServer::makeKey(ssh + QStringLiteral("/id_ed25519")));
        server = std::make_unique<SshdServer>(temp.path() + QStringLiteral("/sshd"));
        ASSERT_TRUE(server->authorize(ssh + QStringLiteral("/id_ed25519.pub")));
        ASSERT_TRUE(server->start()) << server->error().toStdString();
        remote = temp.path() + QStringLiteral("/remote");
        QDir().mkpath(remote);
    }

    QString knownHosts() const { return ssh + QStringLiteral("/known_hosts"); }
    QString local(const QString& name) const { return temp.path() + QLatin1Char('/') + name; }
    // A file on the server, and the local folder it is to go to.
    QString serve(const QString& name, const QByteArray& bytes) const
    {
        // EXPECT instead of ASSERT, because gtest's ASSERT macros can only be used in functions
        // that return void.
        EXPECT_TRUE(writeFile(remote + QLatin1Char('/') + name, bytes));
        const QString down = local(QStringLiteral("down"));
        QDir().mkpath(down);
        return down;
    }
    // Logs on into the remote folder, accepting the host key; what the test put there is the
    // server's user's.
    void logOn(SftpTestClient& client)
    {
        server->handOver(remote);
        const common::Status status = client.logOn(server->port(), remote, server->user());
        // On failure, prints the error code, its detail and the sshd log, so a refused log-on can
        // be told apart from a broken server.
        ASSERT_TRUE(status) << status.error().code << " " << status.error().detail.toStdString() << "\n"
                            << server->log().toStdString();
    }

    TempFolder temp;
    std::unique_ptr<SshdServer> server;
    QString ssh;
    QString remote;
};

int errorCode(const common::Status& status)
{
    // A passing status maps to 0, so comparing it with any error code fails plainly.
    return status ? 0 : status.error().code;
}

// Files of a tree, relative path to bytes, links left out.
QMap<QString, QByteArray> treeOf(const QString& root)
{
    // Walks the tree breadth-first with a queue of folders and keys each file by its path relative
    // to the root. Example: root/sub dir/inner ä/deep.bin becomes "sub dir/inner ä/deep.bin".
    // Links are skipped, whether to files or to folders, so link loops cannot make the walk go on
    // without end.
    QMap<QString, QByteArray> files;
    QStringList queue{root};
    while (!queue.isEmpty()) {
        const QDir dir(queue.takeFirst());
        for (const QFileInfo& info : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (info.isSymLink())
                continue;
            if (info.isDir())
                queue << info.absoluteFilePath();
            else
                files.insert(QDir(root).relativeFilePath(info.absoluteFilePath()), readAll(info.absoluteFilePath()));
        }
    }
    return files;
}

} // namespace

TEST_F(SftpServer, UnknownHostKeyIsAskedOnceAndWrittenToKnownHosts)
{
    // The fixture starts with no known_hosts, so this first client is asked about the host key.
    SftpTestClient first;
    logOn(first);
    ASSERT_EQ(first.hostKeys.size(), 1);
    EXPECT_EQ(first.hostKeys[0].type, "ssh-ed25519");
    // The fingerprint shown must match the one computed from the server's own public key file.
    EXPECT_EQ(first.hostKeys[0].fingerprint, SshdServer::fingerprint(server->hostKey() + QStringLiteral(".pub")));
    EXPECT_TRUE(first.hostKeys[0].fingerprint.startsWith("SHA256:"));
    EXPECT_EQ(first.method, "publickey");
    EXPECT_EQ(first.session.StartFolder(), QFileInfo(remote).canonicalFilePath() + QLatin1Char('/'));
    // The server is on a port other than the default, so the known_hosts entry takes the bracketed
    // [host]:port form followed by the key type.
    EXPECT_TRUE(readAll(knownHosts()).contains(QStringLiteral("[127.0.0.1]:%1 ssh-ed25519 ").arg(server->port()).toUtf8()));

    SftpTestClient second;
    logOn(second);
    // The second client finds the key written by the first and asks nothing.
    EXPECT_TRUE(second.hostKeys.isEmpty());
}

TEST_F(SftpServer, RefusedHostKeyEndsTheLogOnAndIsNotWritten)
{
    SftpTestClient client;
    client.acceptHostKey = false;
    EXPECT_EQ(errorCode(client.logOn(server->port(), remote, server->user())), SftpError::HostKeyRefused);
    // Refusing must leave no known_hosts file at all, since the fixture started with an empty
    // .ssh.
    EXPECT_FALSE(QFile::exists(knownHosts()));
    EXPECT_FALSE(client.session.IsConnected());
}

TEST_F(SftpServer, ChangedHostKeyIsRefusedWithoutAQuestion)
{
    SftpTestClient first;
    logOn(first);
    first.session.Disconnect();
    // The first log-on recorded the old key; after the restart the server presents a new one.
    server->stop();
    ASSERT_TRUE(server->newHostKey());
    ASSERT_TRUE(server->start());
    SftpTestClient second;
    const common::Status status = second.logOn(server->port(), remote, server->user());
    EXPECT_EQ(errorCode(status), SftpError::HostKeyChanged);
    EXPECT_TRUE(second.hostKeys.isEmpty());
    // The error detail carries the fingerprint of the new key.
    EXPECT_EQ(status.error().detail, SshdServer::fingerprint(server->hostKey() + QStringLiteral(".pub")));
}

// Hashed entries ("|1|salt|hash"), as ssh writes them with HashKnownHosts, are known hosts too.
TEST_F(SftpServer, HashedKnownHostsEntryIsKnown)
{
    QFile pub(server->hostKey() + QStringLiteral(".pub"));
    ASSERT_TRUE(pub.open(QIODevice::ReadOnly));
    const QList<QByteArray> fields = pub.readAll().trimmed().split(' ');
    // Builds a plain known_hosts line from the key type and key fields of the .pub file.
    // ssh-keygen -H then rewrites the file in hashed form.
    const QByteArray line = "[127.0.0.1]:" + QByteArray::number(server->port()) + ' ' + fields[0] + ' ' + fields[1] + '\n';
    ASSERT_TRUE(writeFile(knownHosts(), line));
    QProcess hash;
    hash.start(QStringLiteral("ssh-keygen"), {QStringLiteral("-H"), QStringLiteral("-f"), knownHosts()});
    ASSERT_TRUE(hash.waitForFinished(30000));
    // Makes sure that only the hashed form is left before the client reads the file.
    ASSERT_TRUE(readAll(knownHosts()).startsWith("|1|"));
    SftpTestClient client;
    logOn(client);
    EXPECT_TRUE(client.hostKeys.isEmpty());
}

TEST_F(SftpServer, LogsOnWithTheKeysOfARunningAgent)
{
    const QString agentKey = local(QStringLiteral("agent_key"));
    // Moving the private key out of .ssh and removing its public half leaves the agent as the only
    // source of the key.
    ASSERT_TRUE(QFile::rename(ssh + QStringLiteral("/id_ed25519"), agentKey));
    QFile::remove(ssh + QStringLiteral("/id_ed25519.pub"));
    const QString socket = local(QStringLiteral("agent.sock"));
    QProcess agent;
    agent.start(QStringLiteral("ssh-agent"), {QStringLiteral("-D"), QStringLiteral("-a"), socket});
    ASSERT_TRUE(agent.waitForStarted(10000));
    // ssh-agent -D stays in the foreground. The test waits for its socket file to appear before
    // adding the key.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(socket); }, 20000));
    QProcess add;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SSH_AUTH_SOCK"), socket);
    add.setProcessEnvironment(env);
    add.start(QStringLiteral("ssh-add"), {agentKey});
    ASSERT_TRUE(add.waitForFinished(20000));
    ASSERT_EQ(add.exitCode(), 0) << add.readAllStandardError().toStdString();

    // SSH_AUTH_SOCK is set only for the log-on and is removed right after, before the agent is
    // stopped.
    qputenv("SSH_AUTH_SOCK", socket.toLocal8Bit());
    SftpTestClient client;
    const common::Status status = client.logOn(server->port(), remote, server->user());
    qunsetenv("SSH_AUTH_SOCK");
    agent.terminate();
    agent.waitForFinished(5000);
    EXPECT_TRUE(status);
    EXPECT_EQ(client.method, "agent");
}

TEST_F(SftpServer, PassphraseIsAskedAndAWrongOneAskedAgain)
{
    // Replaces the fixture's key with one protected by a passphrase and authorizes the new public
    // half.
    ASSERT_TRUE(SshdServer::makeKey(ssh + QStringLiteral("/id_ed25519"), QStringLiteral("right one")));
    ASSERT_TRUE(server->authorize(ssh + QStringLiteral("/id_ed25519.pub")));
    SftpTestClient client;
    client.passphrases = {QStringLiteral("wrong"), QStringLiteral("right one")};
    logOn(client);
    // One entry per passphrase question: the wrong answer at try 1, the right one at try 2.
    EXPECT_EQ(client.attempts, QList<int>({1, 2}));
    EXPECT_EQ(client.method, "publickey");
}

TEST_F(SftpServer, WrongPassphraseThreeTimesEndsWithThatKeyNamed)
{
    const QString key = ssh + QStringLiteral("/id_ed25519");
    ASSERT_TRUE(SshdServer::makeKey(key, QStringLiteral("right one")));
    ASSERT_TRUE(server->authorize(key + QStringLiteral(".pub")));
    SftpTestClient client;
    // Four answers are offered but only three should be taken. After the third wrong one the key
    // is given up.
    client.passphrases = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
    const common::Status status = client.logOn(server->port(), remote, server->user());
    EXPECT_EQ(errorCode(status), SftpError::PassphraseRefused);
    // The error detail names the path of the key that was refused.
    EXPECT_EQ(status.error().detail, key);
    EXPECT_EQ(client.attempts, QList<int>({1, 2, 3}));
    // The password question came after the key, and was declined.
    EXPECT_EQ(client.passwordQuestions, 1);
}

TEST_F(SftpServer, LogsOnByPassword)
{
    // Password log-on needs the server user's password to be set; when that cannot be done the
    // test is skipped.
    if (!server->setPassword(QStringLiteral("Pw-of-test 1")))
        GTEST_SKIP() << "password log-on not tested: " << server->error().toStdString();
    const QString user = server->user();
    // No key file: the password is the only way.
    QDir(ssh).removeRecursively();
    SftpTestClient wrong;
    wrong.password = QStringLiteral("not it");
    // An empty start folder is passed, so the session starts in the user's home, as the last check
    // shows.
    EXPECT_EQ(errorCode(wrong.logOn(server->port(), QString(), user)), SftpError::AuthFailed);

    SftpTestClient client;
    client.password = QStringLiteral("Pw-of-test 1");
    const common::Status status = client.logOn(server->port(), QString(), user);
    ASSERT_TRUE(status) << status.error().code << " " << status.error().detail.toStdString();
    EXPECT_EQ(client.method, "password");
    // The password is asked for exactly once when it is right.
    EXPECT_EQ(client.passwordQuestions, 1);
    EXPECT_EQ(client.session.StartFolder(), server->userHome() + QLatin1Char('/'));
}

TEST_F(SftpServer, UploadsAndDownloadsATreeWithUnusualNamesByteForByte)
{
    const QString up = local(QStringLiteral("up"));
    // Names with a blank, non-ASCII letters, a line break, an empty file and nested folders. Sizes
    // such as 70001 and 1 << 20 (1048576) give files of several lengths.
    const QMap<QString, QByteArray> tree{
        {QStringLiteral("plain.txt"), "plain"},
        {QStringLiteral("with blank.txt"), pattern(70001, 1)},
        {QStringLiteral("Grüße ünï.bin"), pattern(300000, 2)},
        {QStringLiteral("new\nline.txt"), pattern(5, 3)},
        {QStringLiteral("empty"), QByteArray()},
        {QStringLiteral("sub dir/inner ä/deep.bin"), pattern(1 << 20, 4)},
    };
    for (auto it = tree.begin(); it != tree.end(); ++it) {
        QDir().mkpath(QFileInfo(up + QLatin1Char('/') + it.key()).path());
        ASSERT_TRUE(writeFile(up + QLatin1Char('/') + it.key(), it.value()));
    }
    QStringList paths;
    // Only top-level entries go to the upload; "sub dir" has to carry its contents along.
    for (const QString& name : QDir(up).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        paths << up + QLatin1Char('/') + name;
    SftpTestClient client;
    logOn(client);
    const common::Status uploaded = client.wait(client.session.UploadLocalPaths(paths));
    ASSERT_TRUE(uploaded) << uploaded.error().detail.toStdString();
    EXPECT_EQ(treeOf(remote), tree);

    const cFTPList* list = client.list(client.session.CurrentFolder());
    ASSERT_NE(list, nullptr);
    QStringList lines;
    // Turns the listing into the batch form: a folder as its path, a file as name?size.
    for (int i = 0; i < list->FileNumb(); ++i) {
        if (list->IsFolder(i))
            lines << list->Path(i);
        else
            lines << list->FileName(i) + QLatin1Char('?') + list->FileSize(i);
    }
    // Five top-level files and the one folder give 6 lines.
    EXPECT_EQ(lines.size(), 6);
    const QString down = local(QStringLiteral("down"));
    QDir().mkpath(down);
    const common::Status downloaded = client.wait(client.session.DownloadTransferList(down, lines));
    ASSERT_TRUE(downloaded) << downloaded.error().detail.toStdString();
    EXPECT_EQ(treeOf(down), tree);
}

TEST_F(SftpServer, MakesRenamesAndDeletesATreeWithoutFollowingLinks)
{
    QDir().mkpath(remote + QStringLiteral("/tree/a/b"));
    ASSERT_TRUE(writeFile(remote + QStringLiteral("/tree/a/b/f.txt"), "x"));
    ASSERT_TRUE(writeFile(remote + QStringLiteral("/tree/top.txt"), "y"));
    const QString outside = local(QStringLiteral("outside"));
    QDir().mkpath(outside);
    ASSERT_TRUE(writeFile(outside + QStringLiteral("/keep.txt"), "keep"));
    // "out" leads to a folder outside the remote that holds keep.txt, and loop1 and loop2 point at
    // each other.
    ASSERT_TRUE(QFile::link(outside, remote + QStringLiteral("/tree/a/out")));
    ASSERT_TRUE(QFile::link(QStringLiteral("loop2"), remote + QStringLiteral("/tree/loop1")));
    ASSERT_TRUE(QFile::link(QStringLiteral("loop1"), remote + QStringLiteral("/tree/loop2")));

    SftpTestClient client;
    logOn(client);
    EXPECT_TRUE(client.wait(client.session.MakeFolder(QStringLiteral("new folder"))));
    EXPECT_TRUE(QFileInfo(remote + QStringLiteral("/new folder")).isDir());
    EXPECT_TRUE(client.wait(client.session.RenameItem(QStringLiteral("new folder"), QStringLiteral("renamed ä"))));
    EXPECT_TRUE(QFileInfo(remote + QStringLiteral("/renamed ä")).isDir());
    // Renaming a missing item reports the server's SFTP status code added to StatusBase.
    EXPECT_EQ(errorCode(client.wait(client.session.RenameItem(QStringLiteral("missing"), QStringLiteral("x")))),
              SftpError::StatusBase + int(SftpProtocol::NoSuchFile));

    const cFTPList* list = client.list(client.session.CurrentFolder());
    ASSERT_NE(list, nullptr);
    const int tree = SftpTestClient::indexOf(*list, QStringLiteral("tree"));
    ASSERT_GE(tree, 0);
    // Deleting "tree" must remove the links themselves, never step into "out", and not loop on
    // loop1 and loop2.
    const common::Status deleted = client.wait(client.session.DeleteItems({tree}));
    ASSERT_TRUE(deleted) << deleted.error().detail.toStdString();
    EXPECT_FALSE(QFileInfo::exists(remote + QStringLiteral("/tree")));
    // The file behind the "out" link is untouched.
    EXPECT_EQ(readAll(outside + QStringLiteral("/keep.txt")), "keep");
}

TEST_F(SftpServer, ListsLinksAsLinksFollowingThoseThatLeadToFolders)
{
    QDir().mkpath(remote + QStringLiteral("/real dir"));
    ASSERT_TRUE(writeFile(remote + QStringLiteral("/file.txt"), pattern(1234, 5)));
    ASSERT_TRUE(writeFile(remote + QStringLiteral("/line\nbreak"), "z"));
    ASSERT_TRUE(QFile::link(QStringLiteral("real dir"), remote + QStringLiteral("/dirlink")));
    ASSERT_TRUE(QFile::link(QStringLiteral("file.txt"), remote + QStringLiteral("/filelink")));
    ASSERT_TRUE(QFile::link(QStringLiteral("loop2"), remote + QStringLiteral("/loop1")));
    ASSERT_TRUE(QFile::link(QStringLiteral("loop1"), remote + QStringLiteral("/loop2")));
    ASSERT_TRUE(QFile::link(QStringLiteral("."), remote + QStringLiteral("/self")));

    SftpTestClient client;
    logOn(client);
    const QString here = client.session.CurrentFolder();
    const cFTPList* list = client.list(here);
    ASSERT_NE(list, nullptr);
    // The 8 entries are real dir, file.txt, line\nbreak, dirlink, filelink, loop1, loop2 and self.
    EXPECT_EQ(list->FileNumb(), 8);
    const int dirlink = SftpTestClient::indexOf(*list, QStringLiteral("dirlink"));
    const int filelink = SftpTestClient::indexOf(*list, QStringLiteral("filelink"));
    const int loop = SftpTestClient::indexOf(*list, QStringLiteral("loop1"));
    const int self = SftpTestClient::indexOf(*list, QStringLiteral("self"));
    const int file = SftpTestClient::indexOf(*list, QStringLiteral("file.txt"));
    ASSERT_TRUE(dirlink >= 0 && filelink >= 0 && loop >= 0 && self >= 0 && file >= 0);
    EXPECT_GE(SftpTestClient::indexOf(*list, QStringLiteral("line\nbreak")), 0);
    EXPECT_TRUE(list->IsFolder(dirlink) && list->IsLink(dirlink));
    // A link to a folder is listed as a folder whose path is its target's, here "real dir/".
    EXPECT_EQ(list->Path(dirlink), here + QStringLiteral("real dir/"));
    EXPECT_TRUE(!list->IsFolder(filelink) && list->IsLink(filelink));
    // The loop leads nowhere, so it is listed as a link that is not a folder.
    EXPECT_TRUE(!list->IsFolder(loop) && list->IsLink(loop));
    // A link to its own folder leads to that folder's key: the tree cannot grow without end.
    EXPECT_EQ(list->Path(self), here);
    // Every non-digit is stripped, so a size shown with separators or a unit still compares as
    // 1234.
    EXPECT_EQ(list->FileSize(file).remove(QRegularExpression(QStringLiteral("\\D"))), "1234");
    // The mode string of a regular file starts with '-'.
    EXPECT_TRUE(list->FileAttr(file).startsWith(QLatin1Char('-')));
    EXPECT_FALSE(list->FileDate(file).isEmpty());
}

TEST_F(SftpServer, ResumesADownloadCutHalfWay)
{
    // 6 MiB + 17 = 6291473 bytes. The kept half holds 3145736 bytes of 'k', which never occur in a
    // full fresh download.
    const qint64 size = 6 * 1024 * 1024 + 17;
    const QByteArray bytes = pattern(size, 6);
    const QString down = serve(QStringLiteral("big.bin"), bytes);
    // What a cut download left: the first half. Its bytes differ from the server's, so a download
    // that started again from the beginning would show.
    const QByteArray kept(size / 2, 'k');
    ASSERT_TRUE(writeFile(down + QStringLiteral("/big.bin"), kept));
    SftpTestClient client;
    logOn(client);
    const QStringList batch{QStringLiteral("big.bin?%1").arg(size)};
    // With the last argument true, the local bytes stay and only the rest is fetched. The second
    // call, with false, fetches the whole file again and replaces the local one.
    ASSERT_TRUE(client.wait(client.session.DownloadBatch(down, batch, true)));
    EXPECT_EQ(readAll(down + QStringLiteral("/big.bin")), kept + bytes.mid(kept.size()));
    ASSERT_TRUE(client.wait(client.session.DownloadBatch(down, batch, false)));
    EXPECT_TRUE(readAll(down + QStringLiteral("/big.bin")) == bytes);
}

TEST_F(SftpServer, ADownloadCutByCancelGoesOnFromItsPart)
{
    // 48 MiB + 3 bytes; the cut comes once more than an eighth (about 6 MiB) is done.
    const qint64 size = 48 * 1024 * 1024 + 3;
    const QByteArray bytes = pattern(size, 4);
    const QString down = serve(QStringLiteral("cut.bin"), bytes);
    SftpTestClient client;
    logOn(client);
    const QStringList batch{QStringLiteral("cut.bin?%1").arg(size)};
    bool cut = false;
    QObject::connect(&client.session, &SftpSession::ProgressChanged, [&](const SftpProgress& progress) {
        if (!cut && progress.fileDone > size / 8) {
            cut = true;
            // Queued, so Cancel does not run inside the progress signal.
            QMetaObject::invokeMethod(&client.session, [&] { client.session.Cancel(); }, Qt::QueuedConnection);
        }
    });
    const common::Status stopped = client.wait(client.session.DownloadBatch(down, batch, true));
    // If the download finished before the cut took effect, there is nothing to resume.
    if (stopped)
        GTEST_SKIP() << "the download ended before it could be cut";
    // What came before the cut stays, a true start of the file.
    const QByteArray part = readAll(down + QStringLiteral("/cut.bin"));
    ASSERT_GT(part.size(), 0);
    ASSERT_LT(part.size(), size);
    ASSERT_TRUE(part == bytes.left(part.size()));
    // The lowest non-zero progress seen during the resume. A value at or above the part's size
    // shows that no byte before it was fetched again.
    qint64 leastDone = size;
    QObject::connect(&client.session, &SftpSession::ProgressChanged, [&](const SftpProgress& progress) {
        if (progress.fileDone > 0)
            leastDone = std::min(leastDone, progress.fileDone);
    });
    ASSERT_TRUE(client.wait(client.session.DownloadBatch(down, batch, true)));
    EXPECT_TRUE(readAll(down + QStringLiteral("/cut.bin")) == bytes);
    // It went on from the part, not from the start.
    EXPECT_GE(leastDone, part.size());
}

TEST_F(SftpServer, AResumedDownloadReplacesALocalFileLargerThanTheServers)
{
    const QByteArray bytes = pattern(300000, 2);
    const QString down = serve(QStringLiteral("small.bin"), bytes);
    // The local file is 5000 bytes longer than the server's, so resuming cannot append. The result
    // must be exactly the server's 300000 bytes.
    ASSERT_TRUE(writeFile(down + QStringLiteral("/small.bin"), bytes + QByteArray(5000, 'x')));
    SftpTestClient client;
    logOn(client);
    ASSERT_TRUE(client.wait(client.session.DownloadBatch(down, {QStringLiteral("small.bin?300000")}, true)));
    EXPECT_TRUE(readAll(down + QStringLiteral("/small.bin")) == bytes);
}

TEST_F(SftpServer, KnownHostsOnAHangingHomeKeepsTheWindowResponsive)
{
    SftpTestClient first;
    logOn(first);
    ASSERT_TRUE(QFile::exists(knownHosts()));
    // The same .ssh folder seen through a mount that answers nothing until the hold file goes.
    const QString hold = local(QStringLiteral("hold"));
    ASSERT_TRUE(writeFile(hold, "hold"));
    // A delay of 0, but every access blocks until the hold file is removed.
    SlowMount mount(ssh, local(QStringLiteral("slow-ssh")), 0, hold);
    if (!mount.mounted())
        GTEST_SKIP() << mount.skipReason().toStdString();
    SftpTestClient client;
    client.sshFolder = mount.mountPoint();
    // The key itself is read from the local folder: what hangs here is known_hosts alone.
    client.keyFile = ssh + QStringLiteral("/id_ed25519");
    TickGapMeter meter;
    meter.start();
    QElapsedTimer clock;
    clock.start();
    // The hold is lifted after three seconds. The 2500 ms check below proves that the read of
    // known_hosts really blocked.
    QTimer::singleShot(3000, [&] { QFile::remove(hold); });
    const common::Status status = client.logOn(server->port(), remote, server->user());
    meter.stop();
    ASSERT_TRUE(status) << status.error().code << " " << status.error().detail.toStdString();
    EXPECT_GE(clock.elapsed(), 2500) << "the mount did not hold";
    // Known from the file on the slow mount: no question.
    EXPECT_TRUE(client.hostKeys.isEmpty());
    // The event loop must never have stalled for 1.5 s, although known_hosts took about three
    // seconds to read.
    EXPECT_LT(meter.longestOwnGapMs(), 1500);
}

TEST_F(SftpServer, KeyFilesOnASlowHomeKeepTheWindowResponsive)
{
    SftpTestClient first;
    logOn(first);
    // The key and its public half seen through a mount that takes two seconds for every look.
    SlowMount mount(ssh, local(QStringLiteral("slow-keys")), 2000);
    if (!mount.mounted())
        GTEST_SKIP() << mount.skipReason().toStdString();
    SftpTestClient client;
    client.keyFile = mount.mountPoint() + QStringLiteral("/id_ed25519");
    TickGapMeter meter;
    meter.start();
    const common::Status status = client.logOn(server->port(), remote, server->user());
    meter.stop();
    ASSERT_TRUE(status) << status.error().code << " " << status.error().detail.toStdString();
    EXPECT_EQ(client.method, "publickey");
    EXPECT_LT(meter.longestOwnGapMs(), 1500);
}

TEST_F(SftpServer, ResumesAnUploadFromWhatTheServerHas)
{
    const QByteArray bytes = pattern(3 * 1024 * 1024 + 5, 7);
    const QString up = local(QStringLiteral("up"));
    QDir().mkpath(up);
    ASSERT_TRUE(writeFile(up + QStringLiteral("/part.bin"), bytes));
    // The server already has the first 1000000 bytes. Resuming must send only the rest, ending
    // with all 3145733 bytes.
    ASSERT_TRUE(writeFile(remote + QStringLiteral("/part.bin"), bytes.left(1000000)));
    SftpTestClient client;
    logOn(client);
    ASSERT_TRUE(client.wait(client.session.UploadBatch(up, {QStringLiteral("part.bin?%1").arg(bytes.size())}, true)));
    EXPECT_TRUE(readAll(remote + QStringLiteral("/part.bin")) == bytes);
}

TEST_F(SftpServer, CancelEndsADownloadAtOnceAndTheConnectionGoesOn)
{
    const qint64 size = 256 * 1024 * 1024;
    {
        QFile big(remote + QStringLiteral("/huge.bin"));
        // resize extends the new file to 256 MiB of zero bytes without writing them one by one.
        ASSERT_TRUE(big.open(QIODevice::WriteOnly) && big.resize(size));
    }
    const QString down = local(QStringLiteral("down"));
    QDir().mkpath(down);
    SftpTestClient client;
    logOn(client);
    bool started = false;
    QObject::connect(&client.session, &SftpSession::ProgressChanged,
                     [&](const SftpProgress& progress) { started = started || progress.fileDone > 0; });
    const SftpOperationId id = client.session.DownloadBatch(down, {QStringLiteral("huge.bin?%1").arg(size)});
    // Waits until bytes have arrived, or until the download has already ended.
    ASSERT_TRUE(waitUntil([&] { return started || client.ends.contains(id); }));
    QElapsedTimer clock;
    clock.start();
    client.session.Cancel();
    // Cancel must end the operation within one second, not after the file.
    ASSERT_TRUE(waitUntil([&] { return client.ends.contains(id); }, 1000));
    EXPECT_LT(clock.elapsed(), 1000);
    if (client.ends.value(id))
        GTEST_SKIP() << "the download ended before it could be cancelled";
    EXPECT_EQ(client.ends.value(id).error().code, SftpError::Cancelled);
    // After the cancel, the same connection can still list.
    EXPECT_TRUE(client.list(client.session.CurrentFolder()) != nullptr);
}

TEST_F(SftpServer, ServerClosingDuringKeyExchangeEndsTheLogOn)
{
    QTcpServer fake;
    ASSERT_TRUE(fake.listen(QHostAddress::LocalHost));
    QObject::connect(&fake, &QTcpServer::newConnection, [&] {
        QTcpSocket* socket = fake.nextPendingConnection();
        // Sends an SSH identification line, then closes on the client's first bytes, which cuts
        // the exchange during key exchange.
        socket->write("SSH-2.0-OpenSSH_9.2\r\n");
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            socket->readAll();
            socket->close();
        });
    });
    SftpTestClient client;
    const int code = errorCode(client.logOn(fake.serverPort(), QString(), QStringLiteral("nobody")));
    // Either code is accepted, depending on where the close is noticed.
    EXPECT_TRUE(code == SftpError::HandshakeFailed || code == SftpError::ConnectionLost) << code;
    EXPECT_FALSE(client.session.IsBusy());
}

TEST_F(SftpServer, SilentServerIsWaitedForUntilCancel)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    SftpTestClient client;
    SftpConnectionParams params;
    params.Host = QStringLiteral("127.0.0.1");
    params.RemotePort = silent.serverPort();
    params.UserName = QStringLiteral("nobody");
    // One second of silence is enough for the session to count as idle beyond its wait time.
    params.WaitTime = 1;
    const SftpOperationId id = client.session.LogOn(params);
    // What the window's wait looks at to ask whether to wait on.
    ASSERT_TRUE(waitUntil([&] { return client.session.IsPending() && client.session.IdleSeconds() > params.WaitTime; }, 20000));
    QElapsedTimer clock;
    clock.start();
    client.session.Cancel();
    ASSERT_TRUE(waitUntil([&] { return client.ends.contains(id); }, 1000));
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(errorCode(client.ends.value(id)), SftpError::Cancelled);
    EXPECT_FALSE(client.session.IsBusy());
}

TEST_F(SftpServer, ListsAHundredThousandEntriesWithoutFreezingTheWindow)
{
    const QString many = remote + QStringLiteral("/many");
    QDir().mkpath(many);
    for (int i = 0; i < 100000; ++i) {
        // Raw open and close create 100000 empty files quickly; encodeName gives the local 8-bit
        // form of the path for the system call.
        const QByteArray name = QFile::encodeName(many + QStringLiteral("/entry %1.txt").arg(i));
        const int fd = ::open(name.constData(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    SftpTestClient client;
    logOn(client);
    TickGapMeter meter;
    meter.start();
    const cFTPList* list = client.list(client.session.CurrentFolder() + QStringLiteral("many/"));
    meter.stop();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->FileNumb(), 100000);
    // Listing 100000 entries must never hold the event loop for 250 ms or more.
    EXPECT_LT(meter.longestGapMs(), 250);
}

TEST_F(SftpServer, NameOfFourThousandBytesIsRefusedClearly)
{
    SftpTestClient client;
    logOn(client);
    // 4000 ASCII letters, so 4000 bytes in UTF-8.
    const QString name(4000, QLatin1Char('n'));
    const common::Status made = client.wait(client.session.MakeFolder(name));
    // A code above StatusBase means the server answered with an SFTP status, not that the
    // connection failed.
    EXPECT_GT(errorCode(made), SftpError::StatusBase);
    const QString down = local(QStringLiteral("down"));
    QDir().mkpath(down);
    // The batch entry claims a size of 1 for the over-long name.
    const common::Status downloaded = client.wait(client.session.DownloadBatch(down, {name + QStringLiteral("?1")}));
    EXPECT_GT(errorCode(downloaded), SftpError::StatusBase);
    // After both refusals, the connection still lists.
    EXPECT_NE(client.list(client.session.CurrentFolder()), nullptr);
}

TEST_F(SftpServer, FullLocalDiskRemovesThePartialFile)
{
    const QString full = local(QStringLiteral("full"));
    QDir().mkpath(full);
    QProcess mount;
    // A 1 MiB tmpfs needs the right to mount. Without it, the test is skipped.
    mount.start(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                          QStringLiteral("size=1m"), QStringLiteral("none"), full});
    if (!mount.waitForFinished(20000) || mount.exitCode() != 0)
        GTEST_SKIP() << "a small tmpfs cannot be mounted here: " << mount.readAllStandardError().toStdString();
    // A 4 MiB download cannot fit in the 1 MiB tmpfs.
    const qint64 size = 4 * 1024 * 1024;
    ASSERT_TRUE(writeFile(remote + QStringLiteral("/big.bin"), pattern(size, 8)));
    SftpTestClient client;
    logOn(client);
    const common::Status status = client.wait(client.session.DownloadBatch(full, {QStringLiteral("big.bin?%1").arg(size)}));
    QProcess::execute(QStringLiteral("umount"), {full});
    // Running out of space is reported as a local-file error, and its detail names the file.
    EXPECT_EQ(errorCode(status), SftpError::LocalFile);
    EXPECT_TRUE(status.ok() || status.error().detail.contains(QStringLiteral("big.bin"))) ;
    EXPECT_FALSE(QFileInfo::exists(full + QStringLiteral("/big.bin")));
}
