/*
 * Mounts, lists and unmounts network folders by running gio, or umount for kernel mounts, through
 * ShareToolRun, so that no call waits for a server. Each outcome reaches done from receiver's
 * event loop, even one known at once. A listing joins the desktop mounts parsed from "gio mount
 * -l" with the kernel's network file systems parsed from the mountinfo table, the desktop ones
 * first. Without gio, mounting fails with a message and the listing holds only kernel mounts.
 */
#include "platform/net/NetworkShares.h"

#include "platform/core/MountTable.h"
#include "platform/net/ShareToolRun.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace platform::net {
namespace {

QString gio()
{
    return QStandardPaths::findExecutable(QStringLiteral("gio"));
}

bool isNetworkScheme(const QString& scheme)
{
    static const QStringList schemes = {"smb", "sftp", "ssh", "ftp", "ftps", "dav", "davs", "nfs", "afp", "webdav", "webdavs"};
    return schemes.contains(scheme.toLower());
}

// An outcome known at once still reaches done from the event loop, as every other does.
void answerLater(QObject* receiver, ShareDone done, const ShareResult& result)
{
    QMetaObject::invokeMethod(receiver, [done = std::move(done), result] { done(result); }, Qt::QueuedConnection);
}

// Compared exactly, as the type field of mountinfo spells it.
bool isNetworkFileSystem(const QByteArray& type)
{
    static const QList<QByteArray> types = {"cifs", "smb3", "smbfs", "nfs", "nfs4", "afs", "ncpfs", "davfs",
                                            "fuse.sshfs", "fuse.curlftpfs", "fuse.rclone"};
    return types.contains(type);
}

} // namespace

bool CanMountShares()
{
    return !gio().isEmpty();
}

void MountShare(const QString& address, const AskCredential& ask, QObject* receiver, ShareDone done)
{
    if (!CanMountShares()) {
        answerLater(receiver, std::move(done), ShareResult{false, QStringLiteral("gio is not installed.")});
        return;
    }
    // "--" keeps an address that starts with a dash from being read as an option.
    ShareToolRun::Start(gio(), {QStringLiteral("mount"), QStringLiteral("--"), address}, receiver, ask,
                        [done = std::move(done)](const std::optional<ShareResult>& outcome) {
                            // A cancelled question gives no result; it becomes a failure with an
                            // empty output, which callers read as a cancel.
                            done(outcome.value_or(ShareResult{false, {}}));
                        });
}

QList<NetworkShare> SharesFromGioList(const QString& text)
{
    static const QRegularExpression mountLine(QStringLiteral(R"(^\s*Mount\(\d+\):\s*(.*?)\s*->\s*(\S+)\s*$)"),
                                              QRegularExpression::MultilineOption);
    QList<NetworkShare> shares;
    for (auto it = mountLine.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Mounts of local drives, whose address has a scheme not in the list, are left out.
        if (isNetworkScheme(QUrl(m.captured(2)).scheme()))
            shares.append({m.captured(1), m.captured(2), false});
    }
    return shares;
}

QList<NetworkShare> SharesFromMountInfo(const QByteArray& mountinfo)
{
    QList<NetworkShare> shares;
    for (const QByteArray& line : mountinfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // Fields 0 to 5 are fixed, optional fields follow, then "-", the type and the source. In
        // "36 25 0:32 / /mnt/docs rw shared:1 - cifs //srv/docs rw" the dash is at 7, the type
        // "cifs" and the source "//srv/docs". A blank line has no dash (-1) and is skipped.
        const int dash = int(fields.indexOf("-"));
        if (dash < 6 || fields.size() < dash + 3 || !isNetworkFileSystem(fields[dash + 1]))
            continue;
        const QString point = QString::fromUtf8(UnescapeMountField(fields[4]));
        const QString source = QString::fromUtf8(UnescapeMountField(fields[dash + 2]));
        // The example line gives the name "//srv/docs on /mnt/docs" and the location "/mnt/docs".
        shares.append({source + QStringLiteral(" on ") + point, point, true});
    }
    return shares;
}

void ReadMountedShares(QObject* receiver, std::function<void(const QList<NetworkShare>&)> done)
{
    if (!CanMountShares()) {
        // The kernel's mounts are still listed and still answered through the event loop.
        const QList<NetworkShare> kernel = SharesFromMountInfo(MountInfoText());
        QMetaObject::invokeMethod(receiver, [done = std::move(done), kernel] { done(kernel); }, Qt::QueuedConnection);
        return;
    }
    ShareToolRun::Start(gio(), {QStringLiteral("mount"), QStringLiteral("-l")}, receiver, {},
                        [done = std::move(done)](const std::optional<ShareResult>& listed) {
                            // A failed or cancelled gio listing adds nothing, but the kernel
                            // mounts are listed all the same.
                            const QList<NetworkShare> desktop = listed && listed->ok ? SharesFromGioList(listed->output)
                                                                                    : QList<NetworkShare>();
                            // The mount table is read after gio has ended, so both parts describe
                            // about the same moment.
                            done(desktop + SharesFromMountInfo(MountInfoText()));
                        });
}

void UnmountShare(const NetworkShare& share, QObject* receiver, ShareDone done)
{
    // A kernel mount is released by its mount point with umount, a desktop one by its address with
    // "gio mount -u".
    const QString tool = share.kernel ? QStandardPaths::findExecutable(QStringLiteral("umount")) : gio();
    if (tool.isEmpty()) {
        answerLater(receiver, std::move(done),
                    {false, share.kernel ? QStringLiteral("umount is not installed.") : QStringLiteral("gio is not installed.")});
        return;
    }
    QStringList arguments = {QStringLiteral("--"), share.location};
    if (!share.kernel)
        arguments = QStringList{QStringLiteral("mount"), QStringLiteral("-u")} + arguments;
    ShareToolRun::Start(tool, arguments, receiver, {}, [done = std::move(done)](const std::optional<ShareResult>& outcome) {
        done(outcome.value_or(ShareResult{false, {}}));
    });
}

} // namespace platform::net
