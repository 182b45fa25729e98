// sftp-bench download PORT USER KEY-FILE REMOTE-FOLDER NAME LOCAL-FOLDER
// sftp-bench upload PORT USER KEY-FILE REMOTE-FOLDER LOCAL-FILE
// Logs on to a loopback SSH server by key (its host key already in known_hosts beside the key)
// and moves one file through the SFTP session, as the window does: the size from the listing.
#include "ftp/engine/SftpSession.h"
#include "ftp/engine/cFTPList.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>

#include <cstdio>

namespace {

// Runs the program's event loop until the operation ended; false (and the reason said) when it
// failed. This driver has no window: the loop here is its only one.
bool finished(SftpSession& session, SftpOperationId id)
{
    QEventLoop loop;
    common::Status result;
    QObject::connect(&session, &SftpSession::OperationEnded, &loop,
                     [&](SftpOperationId which, const common::Status& status) {
                         if (which != id)
                             return;
                         result = status;
                         loop.quit();
                     });
    loop.exec();
    if (!result)
        std::fprintf(stderr, "failed: %d %s\n", result.error().code, qPrintable(result.error().detail));
    return result.ok();
}

QString sizeOf(SftpSession& session, const QString& name)
{
    const QString folder = session.CurrentFolder();
    if (!finished(session, session.ListFolder(folder)))
        return {};
    const cFTPList* list = session.Listing(folder);
    for (int i = 0; list && i < list->FileNumb(); ++i) {
        if (list->FileName(i) == name)
            return list->FileSize(i);
    }
    return {};
}

int transfer(const QStringList& args)
{
    SftpSession session;
    QObject::connect(&session, &SftpSession::HostKeyUnknown, [&] {
        std::fprintf(stderr, "the host key is not in known_hosts\n");
        session.AnswerHostKey(false);
    });
    SftpConnectionParams params;
    params.Host = QStringLiteral("127.0.0.1");
    params.RemotePort = args[2].toInt();
    params.UserName = args[3];
    params.KeyFile = args[4];
    params.SshFolder = QFileInfo(args[4]).path();
    params.RemoteFolder = args[5];
    if (!finished(session, session.LogOn(params)))
        return 3;
    if (args[1] == QLatin1String("download")) {
        const QString size = sizeOf(session, args[6]);
        if (size.isEmpty())
            return 4;
        return finished(session, session.DownloadBatch(args[7], {args[6] + QLatin1Char('?') + size})) ? 0 : 1;
    }
    const QFileInfo local(args[6]);
    const QString item = local.fileName() + QLatin1Char('?') + QString::number(local.size());
    return finished(session, session.UploadBatch(local.path(), {item})) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if ((args.size() == 8 && args[1] == QLatin1String("download")) || (args.size() == 7 && args[1] == QLatin1String("upload")))
        return transfer(args);
    std::fprintf(stderr, "usage: sftp-bench download PORT USER KEY REMOTE-FOLDER NAME FOLDER | upload PORT USER KEY REMOTE-FOLDER FILE\n");
    return 2;
}
