#include "platform/net/NetworkShares.h"

#include "platform/core/DoEvents.h"
#include "platform/core/MountTable.h"

#include <QProcess>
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

bool isNetworkFileSystem(const QByteArray& type)
{
    static const QList<QByteArray> types = {"cifs", "smb3", "smbfs", "nfs", "nfs4", "afs", "ncpfs", "davfs",
                                            "fuse.sshfs", "fuse.curlftpfs", "fuse.rclone"};
    return types.contains(type);
}

// The text after the last line break: a question when the tool waits for an answer.
QString pendingQuestion(const QString& output)
{
    const QString tail = output.mid(output.lastIndexOf(u'\n') + 1);
    return tail.endsWith(QStringLiteral(": ")) || tail.endsWith(QStringLiteral("? ")) ? tail : QString();
}

// Runs a tool to its end, letting events run, and answers its questions through ask when given.
// Nothing when it cannot start or the user cancels a question.
std::optional<ShareResult> runTool(const QString& program, const QStringList& arguments, const AskCredential& ask = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted())
        return ShareResult{false, QStringLiteral("%1 cannot be started.").arg(program)};
    QString output, asked;
    while (process.state() != QProcess::NotRunning) {
        platform::WaitForEvents(100);
        const QString more = QString::fromLocal8Bit(process.readAll());
        output += more;
        asked += more;
        const QString question = pendingQuestion(asked);
        if (!ask || question.isEmpty())
            continue;
        const std::optional<QString> answer = ask(asked.trimmed(), question.contains(u"Password", Qt::CaseInsensitive));
        if (!answer) {
            process.kill();
            process.waitForFinished(-1);
            return std::nullopt;
        }
        process.write(answer->toLocal8Bit() + '\n');
        asked.clear();
    }
    output += QString::fromLocal8Bit(process.readAll());
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return ShareResult{true, output};
    return ShareResult{false, output.trimmed().isEmpty() ? QStringLiteral("%1 ended with an error.").arg(program) : output.trimmed()};
}

} // namespace

bool CanMountShares()
{
    return !gio().isEmpty();
}

ShareResult MountShare(const QString& address, const AskCredential& ask)
{
    if (!CanMountShares())
        return {false, QStringLiteral("gio is not installed.")};
    // "--" keeps an address that starts with a dash from being read as an option.
    return runTool(gio(), {QStringLiteral("mount"), QStringLiteral("--"), address}, ask).value_or(ShareResult{false, {}});
}

QList<NetworkShare> SharesFromGioList(const QString& text)
{
    static const QRegularExpression mountLine(QStringLiteral(R"(^\s*Mount\(\d+\):\s*(.*?)\s*->\s*(\S+)\s*$)"),
                                              QRegularExpression::MultilineOption);
    QList<NetworkShare> shares;
    for (auto it = mountLine.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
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
        const int dash = int(fields.indexOf("-"));
        if (dash < 6 || fields.size() < dash + 3 || !isNetworkFileSystem(fields[dash + 1]))
            continue;
        const QString point = QString::fromUtf8(UnescapeMountField(fields[4]));
        const QString source = QString::fromUtf8(UnescapeMountField(fields[dash + 2]));
        shares.append({source + QStringLiteral(" on ") + point, point, true});
    }
    return shares;
}

QList<NetworkShare> MountedShares()
{
    QList<NetworkShare> shares;
    if (CanMountShares()) {
        const std::optional<ShareResult> listed = runTool(gio(), {QStringLiteral("mount"), QStringLiteral("-l")});
        if (listed && listed->ok)
            shares = SharesFromGioList(listed->output);
    }
    return shares + SharesFromMountInfo(MountInfoText());
}

ShareResult UnmountShare(const NetworkShare& share)
{
    const QString tool = share.kernel ? QStandardPaths::findExecutable(QStringLiteral("umount")) : gio();
    if (tool.isEmpty())
        return {false, share.kernel ? QStringLiteral("umount is not installed.") : QStringLiteral("gio is not installed.")};
    QStringList arguments = {QStringLiteral("--"), share.location};
    if (!share.kernel)
        arguments = QStringList{QStringLiteral("mount"), QStringLiteral("-u")} + arguments;
    return runTool(tool, arguments).value_or(ShareResult{false, {}});
}

} // namespace platform::net
