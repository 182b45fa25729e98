// ftp-bench parse FILE
// ftp-bench download PORT USER PASSWORD REMOTE-NAME LOCAL-FOLDER [CA-FILE]
// ftp-bench upload PORT USER PASSWORD LOCAL-FILE
// Runs one listing parse or one transfer through the FTP engine against a loopback server; with a
// CA file the connection requires explicit TLS and trusts that authority's certificates.
#include "ftp/engine/FtpSession.h"
#include "ftp/engine/cFTPList.h"
#include "ftp/engine/mFTPMain.h"
#include "ftp/mFTPTexts.h"
#include "platform/net/CertificateTrust.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>

#include <cstdio>

namespace {

// Runs the program's event loop until the operation ended; its outcome.
bool finished(FtpSession& session, FtpOperationId id)
{
    QEventLoop loop;
    bool ok = false;
    QObject::connect(&session, &FtpSession::OperationEnded, &loop, [&](FtpOperationId ended, const common::Status& status) {
        if (ended != id)
            return;
        ok = status.ok();
        loop.quit();
    });
    loop.exec();
    return ok;
}

int parse(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    QByteArray text = file.readAll();
    cFTPList list;
    list.SetFTPFileList(text);
    std::printf("%d entries\n", list.FileNumb());
    return list.FileNumb() > 0 ? 0 : 1;
}

bool logOn(FtpSession& session, const QStringList& args)
{
    FtpConnectionParams params;
    params.Host = QStringLiteral("127.0.0.1");
    params.RemotePort = args.value(2).toInt();
    params.UserName = args.value(3);
    params.Password = args.value(4);
    params.PassiveMode = true;
    const QString authority = args.value(7);
    if (!authority.isEmpty()) {
        platform::CertificateTrust::AddAuthorities(QSslCertificate::fromPath(authority));
        params.Encryption = FtpEncryption::RequireExplicit;
    }
    return finished(session, session.LogOn(params));
}

int transfer(const QStringList& args)
{
    FtpSession session;
    QObject::connect(&session, &FtpSession::Logged, [](const FtpLogEntry& entry) {
        const mFTPTexts::LogLine line = mFTPTexts::Log(entry);
        if (line.colour == FtpLogColour::Red)
            std::fprintf(stderr, "%s", qPrintable(line.text));
    });
    if (!logOn(session, args))
        return 3;
    bool ok = false;
    if (args[1] == QLatin1String("download")) {
        // The size comes from the listing, as the window takes it; logging on readies the tree.
        const QString folder = session.CurrentFolder();
        if (!finished(session, session.ListFolder(folder)))
            return 4;
        const cFTPList* list = session.Listing(folder);
        for (int i = 0; list && i < list->FileNumb(); ++i) {
            if (list->FileName(i) == args.value(5))
                ok = finished(session, session.DownloadBatch(args.value(6), {args.value(5) + QLatin1Char('?') + list->FileSize(i)}));
        }
    } else {
        const QFileInfo local(args.value(5));
        ok = finished(session, session.UploadBatch(local.path(), {mFTPMain::MakeBatchItem(local.fileName(), local.size())}));
    }
    session.Disconnect();
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("parse"))
        return parse(args[2]);
    if (((args.size() == 7 || args.size() == 8) && args[1] == QLatin1String("download")) || (args.size() == 6 && args[1] == QLatin1String("upload")))
        return transfer(args);
    std::fprintf(stderr, "usage: ftp-bench parse FILE | download PORT USER PASS NAME FOLDER [CA-FILE] | upload PORT USER PASS FILE\n");
    return 2;
}
