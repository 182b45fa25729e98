// Network drives: the mounts found in gio's list and the mount table, and the mount's questions.
#include "platform/net/NetworkShares.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform::net;

namespace {

TEST(NetworkShares, GioListsItsNetworkMountsOnly)
{
    const QString text = "Drive(0): QEMU HARDDISK\n"
                         "  Type: GProxyDrive (GProxyVolumeMonitorUDisks2)\n"
                         "  Volume(0): Data\n"
                         "    Mount(0): Data -> file:///media/data\n"
                         "Mount(0): share on fileserver -> smb://fileserver/share/\n"
                         "  Type: GDaemonMount\n"
                         "Mount(1): Ünïcode folder on host -> sftp://ann@host/home/ann/\n"
                         "Mount(2): Disc -> cdda://sr0/\n";
    const QList<NetworkShare> shares = SharesFromGioList(text);
    ASSERT_EQ(shares.size(), 2);
    EXPECT_EQ(shares[0].name, "share on fileserver");
    EXPECT_EQ(shares[0].location, "smb://fileserver/share/");
    EXPECT_FALSE(shares[0].kernel);
    EXPECT_EQ(shares[1].name, "Ünïcode folder on host");
    EXPECT_EQ(shares[1].location, "sftp://ann@host/home/ann/");
}

// The filesystem type after " - " decides: cifs, nfs4 and fuse.sshfs are kept, ext4 and tmpfs are
// not. The \040 escape becomes a space in both mount point and source. location is the mount
// point, name is "source on mount point", and kernel is true.
TEST(NetworkShares, TheMountTableGivesTheKernelsNetworkFileSystems)
{
    const QByteArray table = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                             "40 22 0:35 / /mnt/office\\040share rw,relatime shared:20 - cifs //server/office\\040share rw,vers=3.0\n"
                             "41 22 0:36 / /srv/nfs rw,relatime - nfs4 server:/export rw\n"
                             "42 22 0:37 / /home/ann/remote rw,nosuid - fuse.sshfs ann@host:/home/ann rw\n"
                             "43 22 0:38 / /tmp rw - tmpfs tmpfs rw\n";
    const QList<NetworkShare> shares = SharesFromMountInfo(table);
    ASSERT_EQ(shares.size(), 3);
    EXPECT_EQ(shares[0].location, "/mnt/office share");
    EXPECT_EQ(shares[0].name, "//server/office share on /mnt/office share");
    EXPECT_TRUE(shares[0].kernel);
    EXPECT_EQ(shares[1].location, "/srv/nfs");
    EXPECT_EQ(shares[2].location, "/home/ann/remote");
}

// The outcome of a mount, the test's event loop running meanwhile.
ShareResult mountAndWait(const QString& address, const AskCredential& ask)
{
    // The callback fills outcome while waitUntil runs the event loop. receiver lives only for this
    // call, and after 60 s a default ShareResult is returned.
    QObject receiver;
    std::optional<ShareResult> outcome;
    MountShare(address, ask, &receiver, [&](const ShareResult& result) { outcome = result; });
    EXPECT_TRUE(duopane::test::waitUntil([&] { return outcome.has_value(); }, 60000));
    return outcome.value_or(ShareResult{});
}

// The mount's questions reach the user and the answers reach the tool; the address is never an
// option. The tool here is a script in gio's place that asks what gio asks for a protected share.
TEST(NetworkShares, MountingAnswersTheToolsQuestions)
{
    // The script records its arguments, asks for a user and then a password the way gio does, and
    // exits 2 with "Permission denied" unless the password is "secret".
    QTemporaryDir bin;
    const QString record = bin.filePath("record");
    ASSERT_TRUE(duopane::test::writeFile(bin.filePath("gio"),
        QStringLiteral("#!/bin/sh\n"
                       "printf '%s\\n' \"$@\" > '%1'\n"
                       "printf 'Authentication Required\\nEnter user and password for share \\342\\200\\234x\\342\\200\\235:\\nUser [root]: '\n"
                       "read user\nprintf 'Password: '\nread pass\n"
                       "printf '%s|%s\\n' \"$user\" \"$pass\" >> '%1'\n"
                       "[ \"$pass\" = secret ] || { echo 'gio: smb://x/y: Permission denied' >&2; exit 2; }\n").arg(record).toUtf8()));
    QFile(bin.filePath("gio")).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    // The script's folder goes first in PATH, so MountShare runs it in place of gio; the old PATH
    // is put back at the end.
    qputenv("PATH", bin.path().toUtf8() + ":/usr/bin:/bin");

    QStringList questions;
    QList<bool> secrets;
    // ask(answerOk) builds a callback that records each question and whether it is secret, then
    // answers "ann" to plain ones and answerOk to secret ones.
    auto ask = [&](const QString& answerOk) {
        return [&, answerOk](const QString& question, bool secret) -> std::optional<QString> {
            questions.append(question);
            secrets.append(secret);
            return secret ? answerOk : QString("ann");
        };
    };
    EXPECT_TRUE(CanMountShares());
    const ShareResult ok = mountAndWait("-u smb://x/y", ask("secret"));
    EXPECT_TRUE(ok.ok) << ok.output.toStdString();
    ASSERT_EQ(questions.size(), 2);
    // A question is the whole prompt the tool printed before waiting, several lines included; the
    // next question is only "Password:".
    EXPECT_TRUE(questions[0].startsWith("Authentication Required\nEnter user and password for share “x”:\nUser [root]:"));
    EXPECT_EQ(questions[1], "Password:");
    EXPECT_EQ(secrets, QList<bool>({false, true}));
    QFile recorded(record);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    EXPECT_EQ(recorded.readAll(), "mount\n--\n-u smb://x/y\nann|secret\n");

    const ShareResult refused = mountAndWait("smb://x/y", ask("wrong"));
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.output.contains("Permission denied")) << refused.output.toStdString();

    // A callback that gives no answer cancels the mount: it fails, and its output is empty.
    const ShareResult cancelled = mountAndWait("smb://x/y", [](const QString&, bool) { return std::optional<QString>(); });
    EXPECT_FALSE(cancelled.ok);
    EXPECT_TRUE(cancelled.output.isEmpty());

    // With PATH leading only to a folder that does not exist, no gio is found: CanMountShares is
    // false and the mount fails.
    qputenv("PATH", bin.path().toUtf8() + "/none");
    EXPECT_FALSE(CanMountShares());
    EXPECT_FALSE(mountAndWait("smb://x/y", ask("secret")).ok);
    qputenv("PATH", oldPath);
}

} // namespace
