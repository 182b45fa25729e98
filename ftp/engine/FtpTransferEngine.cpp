/*
 * Runs FTP file transfers for a session: single downloads and uploads, batches of "name?size"
 * items, remote folder trees expanded into file batches, local paths walked into upload batches,
 * and one file fetched into the temp folder for opening. Each batch sets the local folder, starts
 * a one-second timer that turns the host's cancel request into a stopped command, and sends TYPE
 * I. It then moves each item through the data channel and reads the session's command outcome
 * after each one. The session sends the commands and the host shows status and progress. The tree
 * and path entry points first build the batch, then run it between StartProgress and EndProgress.
 */
#include "ftp/engine/FtpTransferEngine.h"

#include "ftp/engine/FtpDataChannel.h"
#include "ftp/engine/FtpListingCache.h"
#include "ftp/engine/FtpSettings.h"
#include "ftp/engine/FtpTransferHost.h"
#include "ftp/engine/cFTPList.h"
#include "ftp/engine/mFTPMain.h"

#include <QDir>
#include <QFileInfo>

using mFTPMain::BatchItem;

namespace {

// Keeps only the part after the last "/" and wraps it in single quotes for the log, e.g.
// "pub/a/c.txt" gives "'c.txt'".
QString quotedName(const QString& path)
{
    return QLatin1Char('\'') + path.section(QLatin1Char('/'), -1) + QLatin1Char('\'');
}

} // namespace

FtpTransferEngine::FtpTransferEngine(FtpTransferHost& session, FtpDataChannel& data, FtpEngineHost& host, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_data(data)
    , m_host(host)
{
    // The timer runs only while a batch runs, from its start in runBatch until the stop after the
    // data channel closes.
    m_tmrUpDown.setInterval(1000);
    connect(&m_tmrUpDown, &QTimer::timeout, this, &FtpTransferEngine::pollCancel);
}

void FtpTransferEngine::SetLocalFolder(const QString& folder)
{
    // Local paths are built by appending to this, so it always ends in "/", e.g. "/tmp/x" becomes
    // "/tmp/x/".
    m_localFolder = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString FtpTransferEngine::LocalPathFor(const QString& relativeRemotePath) const
{
    // An empty result tells DownloadFile to refuse the file instead of writing it.
    if (!mFTPMain::IsSafeRelativePath(relativeRemotePath))
        return {};
    return m_localFolder + relativeRemotePath;
}

void FtpTransferEngine::pollCancel()
{
    // Between two commands there is nothing to stop: the next command would start over the
    // cancelled state and the cancel would be lost. The next tick finds the command in flight.
    if (m_session.CommandOutcome() != CommandState::Pending || !m_host.TransferCanceled())
        return;
    // Stopping only while a command is pending means the cancel lands on that transfer's outcome,
    // which runBatch then reads.
    m_session.StopTransfer(CommandState::Cancelled);
}

bool FtpTransferEngine::endedShort(const QString& verb, const QString& path)
{
    // A transfer that counted at least the expected size is complete. With 500 of 1000 bytes done,
    // it logs the shortfall and returns true.
    if (m_data.FileDone() >= m_data.FileSize())
        return false;
    m_session.LogLine(FtpLogColour::Red, QStringLiteral("%1 '%2' ended after %3 of %4 bytes.")
                                         .arg(verb, path).arg(m_data.FileDone()).arg(m_data.FileSize()));
    return true;
}

bool FtpTransferEngine::DownloadFile(const QString& remotePath, qint64 size)
{
    m_host.ShowStatus(QStringLiteral("Downloading '%1'...").arg(remotePath), 1);
    const QString localPath = LocalPathFor(remotePath);
    m_host.ShowProgressLabels(ftpSettings().Host + m_session.CurrentFolder(), m_localFolder, remotePath);
    bool result = false;
    if (localPath.isEmpty()) {
        // The server named a file outside the folder the user chose.
        m_session.LogLine(FtpLogColour::Red, QStringLiteral("Refused to write '%1' outside the folder %2.").arg(remotePath, m_localFolder));
    } else {
        // A link is replaced itself, never written through to where it points.
        if (QFileInfo(localPath).isSymLink())
            QFile::remove(localPath);
        const bool replacing = QFileInfo::exists(localPath);
        // The per-file bar runs from 0 to the size the listing gave.
        m_data.SetPrg1(0, double(size));
        if (m_data.OpenDownload(localPath, size)) {
            result = m_session.Transfer(TransferKind::Download, QStringLiteral("RETR ") + remotePath);
            // A connection that ended early is a failed download, not a short file.
            result = result && !endedShort(QStringLiteral("Downloading"), remotePath);
            // Only a complete copy replaces a local file. One the user stopped stays as far as it
            // came where there was no file; a failed one, or a stopped one over a file the user
            // has, leaves the local file as it was.
            const bool keep = result || (m_session.CommandOutcome() == CommandState::Cancelled && !replacing);
            // FinishDownload runs whenever the open succeeded, so the file is closed even on
            // failure; its own failure also fails the download.
            result = m_data.FinishDownload(keep) && result;
        }
    }
    // A cancel or a closing window keeps its own outcome; any other failure, including a refused
    // path, is marked failed so runBatch logs it.
    if (!result && m_session.CommandOutcome() != CommandState::Cancelled && m_session.CommandOutcome() != CommandState::Closing)
        m_session.FailCommand();
    m_host.ShowStatus(QStringLiteral("Done"), 1);
    return result;
}

bool FtpTransferEngine::UploadFile(const QString& name, qint64 size)
{
    const QString localPath = m_localFolder + name;
    m_host.ShowStatus(QStringLiteral("Uploading '%1'...").arg(name), 1);
    m_host.ShowProgressLabels(m_localFolder, ftpSettings().Host + m_session.CurrentFolder(), name);
    bool result = false;
    if (m_data.OpenUpload(localPath, size))
        result = m_session.Transfer(TransferKind::Upload, QStringLiteral("STOR ") + name);
    // Called even when the open failed, so whatever the open set up is released.
    m_data.FinishUpload();
    // The server closed the data connection before it had the whole file.
    result = result && !endedShort(QStringLiteral("Uploading"), name);
    // Only a command the server reported as successful is turned into a failure here; cancelled or
    // already-failed outcomes stay as they are.
    if (!result && m_session.CommandOutcome() == CommandState::Succeeded) {
        m_session.FailCommand();
    }
    m_host.ShowStatus(QStringLiteral("Done"), 1);
    return result;
}

bool FtpTransferEngine::DownloadBatch(const QString& localFolder, const QStringList& batch)
{
    return runBatch(Direction::Down, localFolder, batch);
}

bool FtpTransferEngine::UploadBatch(const QString& localFolder, const QStringList& batch)
{
    return runBatch(Direction::Up, localFolder, batch);
}

bool FtpTransferEngine::transferOne(Direction direction, const QString& path, qint64 size)
{
    return direction == Direction::Down ? DownloadFile(path, size) : UploadFile(path, size);
}

bool FtpTransferEngine::runBatch(Direction direction, const QString& localFolder, const QStringList& batch)
{
    const QString verb = direction == Direction::Down ? QStringLiteral("Downloading") : QStringLiteral("Uploading");
    m_host.ShowStatus(QStringLiteral("%1 %2 files and folders...").arg(verb).arg(batch.size()), 1);
    m_host.StartProgress(verb + QStringLiteral("..."));
    bool started = false;
    bool stopped = false;
    int transferred = 0;
    if (QFileInfo(localFolder).isDir()) {
        SetLocalFolder(localFolder);
        m_tmrUpDown.start();
        started = m_session.RunCommand(QStringLiteral("TYPE I"));
    }
    if (started) {
        QList<BatchItem> items;
        double total = 0;
        for (const QString& text : batch) {
            items.append(mFTPMain::SplitBatchItem(text));
            // The overall bar's end is the sum of all sizes, e.g. items of 100 and 300 bytes give
            // 400.
            total += double(items.last().size);
        }
        m_data.SetPrg2(0, total);
        m_data.BatchDone = 0;
        for (const BatchItem& item : items) {
            const QString name = quotedName(item.path);
            // The return value is not used: the session's command outcome decides cancelled,
            // failed or successful.
            transferOne(direction, item.path, item.size);
            // A cancel ends the whole batch; the items after it are not tried.
            if (m_session.CommandOutcome() == CommandState::Cancelled) {
                m_session.LogLine(FtpLogColour::Red, QStringLiteral("%1 file(s) is aborted by user.").arg(verb));
                stopped = true;
                break;
            }
            if (m_session.CommandOutcome() == CommandState::Failed) {
                m_session.LogLine(FtpLogColour::Red, QStringLiteral("%1 %2 is failed.").arg(verb, name));
            } else {
                m_session.LogLine(FtpLogColour::Magenta, QStringLiteral("%1 %2 is successful.").arg(verb, name));
                ++transferred;
            }
            // Failed items still advance the overall count, so the bar reaches the total at the
            // end.
            m_data.BatchDone += item.size;
        }
    }
    // The data connection and the cancel timer are closed on every path, including when the batch
    // never started.
    m_data.CloseWinsock2();
    m_tmrUpDown.stop();
    m_host.ShowStatus(QStringLiteral("Done"), 1);
    // An upload counts as done if at least one file went, e.g. one of three. A download counts
    // unless it never started or the user cancelled; failed files alone do not fail it.
    if (direction == Direction::Up)
        return transferred > 0;
    return started && !stopped;
}

QStringList FtpTransferEngine::TransferListLines(const cFTPList& list, const QList<int>& selected) const
{
    QStringList lines;
    for (int index : selected) {
        // Folders go in as their full path and files as "name?size", the form DownloadTransferList
        // separates again.
        if (list.IsFolder(index))
            lines.append(list.Path(index));
        else
            lines.append(list.FileName(index) + QLatin1Char('?') + list.FileSize(index));
    }
    return lines;
}

// Grows the file list with everything below the queued remote folders, making the local folders.
bool FtpTransferEngine::walkRemote(const QString& localBase, QStringList& queue, QStringList& files)
{
    QSet<QString> visited;
    // Only folders below the current one are fetched, and local paths are relative to it.
    const QString& current = m_session.CurrentFolder();
    while (!queue.isEmpty()) {
        QString head = queue.takeFirst();
        // Link targets may point anywhere; only folders below the current one are fetched,
        // and each only once, so a link to a parent cannot loop.
        if (!head.startsWith(current) || head.size() <= current.size() || visited.contains(head))
            continue;
        visited.insert(head);
        // E.g. current "/pub/" and head "/pub/a/" give "a/", the local subfolder and the prefix of
        // its files' batch names.
        const QString relative = head.mid(current.size());
        if (!mFTPMain::IsSafeRelativePath(relative) || !QDir().mkpath(localBase + relative))
            continue;
        // A folder whose listing fails is skipped, and the walk goes on with the rest of the
        // queue.
        if (!m_session.Cache().ListFolder(head))
            continue;
        const cFTPList* list = m_session.Cache().Find(head);
        for (int i = 0; list && i < list->FileNumb(); ++i) {
            if (list->IsFolder(i))
                queue.append(list->Path(i));
            else
                files.append(relative + list->FileName(i) + QLatin1Char('?') + list->FileSize(i));
        }
    }
    return true;
}

bool FtpTransferEngine::DownloadTransferList(const QString& targetFolder, const QStringList& lines)
{
    SetLocalFolder(targetFolder);
    const QString localBase = m_localFolder;
    QStringList files;
    QStringList queue;
    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        // Folders are full paths ending with "/"; files end with "?size" (names may hold "?").
        (line.endsWith(QLatin1Char('/')) ? queue : files).append(line);
    }
    // The walk's result is not used; an empty file list after it is what ends the download.
    walkRemote(localBase, queue, files);
    if (files.isEmpty())
        return false;
    m_host.StartProgress(QStringLiteral("Downloading..."));
    const bool result = DownloadBatch(localBase, files);
    m_host.EndProgress();
    return result;
}

bool FtpTransferEngine::UploadLocalPaths(const QStringList& paths)
{
    // A single empty path means nothing was chosen.
    if (paths.isEmpty() || (paths.size() == 1 && paths.first().isEmpty()))
        return false;
    const QString first = mFTPMain::StripTrailingSlash(paths.first());
    // The folder of the first path is the base. E.g. "/home/u/docs/" is stripped to "/home/u/docs"
    // and gives "/home/u/". A path with no "/" gives an empty base and is refused.
    const QString base = first.left(first.lastIndexOf(QLatin1Char('/')) + 1);
    if (base.isEmpty())
        return false;
    SetLocalFolder(base);
    QStringList queue;
    QStringList files;
    for (const QString& path : paths) {
        const QString stripped = mFTPMain::StripTrailingSlash(path);
        // The batch reads every name below the first path's folder: a path from elsewhere would
        // send another file under its name.
        if (stripped.left(stripped.lastIndexOf(QLatin1Char('/')) + 1) != base) {
            // The path is skipped, and the others are still uploaded.
            m_session.LogLine(FtpLogColour::Red, QStringLiteral("Refused to upload '%1': it is not in the folder %2.").arg(path, base));
            continue;
        }
        const QFileInfo info(stripped);
        if (info.isDir())
            queue.append(info.filePath() + QLatin1Char('/'));
        else if (info.isFile())
            files.append(mFTPMain::MakeBatchItem(info.fileName(), info.size()));
    }
    while (!queue.isEmpty()) {
        const QString head = queue.takeFirst();
        const QString relative = head.mid(base.size());
        // Each folder is made on the server before its files join the batch, and MKD's outcome is
        // not checked.
        if (!relative.isEmpty())
            m_session.RunCommand(QStringLiteral("MKD ") + mFTPMain::StripTrailingSlash(relative));
        // Linked folders are not followed: a link to a parent would never end.
        const QFileInfoList entries = QDir(head).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& entry : entries) {
            // The Hidden flag lists files whose names begin with ".", but such folders are not
            // entered.
            if (entry.isDir() && !entry.isSymLink() && !entry.fileName().startsWith(QLatin1Char('.')))
                queue.append(head + entry.fileName() + QLatin1Char('/'));
            else if (entry.isFile())
                files.append(mFTPMain::MakeBatchItem(relative + entry.fileName(), entry.size()));
        }
    }
    m_host.StartProgress(QStringLiteral("Uploading..."));
    const bool result = UploadBatch(base, files);
    m_host.EndProgress();
    return result;
}

QString FtpTransferEngine::FetchForOpening(const QString& name, qint64 size)
{
    QString folder = ftpSettings().FtpTempFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // Only a plain name is fetched, so the file stays inside the temp folder.
    if (!mFTPMain::IsPlainName(name))
        return {};
    const QString localPath = folder + name;
    // An older copy is removed first, so the isFile check at the end sees only what this download
    // wrote.
    QFile::remove(localPath);
    m_host.StartProgress(QStringLiteral("Downloading..."));
    DownloadBatch(folder, {mFTPMain::MakeBatchItem(name, size)});
    m_host.EndProgress();
    return QFileInfo(localPath).isFile() ? localPath : QString();
}
