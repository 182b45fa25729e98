/*
 * Turns local paths into MKD commands and one upload batch. Start walks the paths once, filling a
 * folder list and a file list relative to the first path's parent. Each reply then leads to the
 * next MKD, and an FtpBatchOperation sub-operation, whose outcome ends this operation, takes the
 * files.
 */
#include "ftp/engine/FtpUploadTreeOperation.h"

#include "ftp/engine/FtpBatchOperation.h"
#include "ftp/engine/FtpCommandOperation.h"
#include "ftp/engine/FtpOperationHost.h"
#include "ftp/engine/mFTPMain.h"

#include <QDir>
#include <QFileInfo>

FtpUploadTreeOperation::FtpUploadTreeOperation(FtpOperationHost& session, const QStringList& paths, bool resume)
    : FtpOperation(session)
    , m_paths(paths)
    , m_resume(resume)
{
}

void FtpUploadTreeOperation::Start()
{
    if (!walk()) {
        fail(FtpError::NothingToTransfer);
        return;
    }
    nextFolder();
}

bool FtpUploadTreeOperation::walk()
{
    // An empty list, or a single empty path, gives nothing to walk.
    if (m_paths.isEmpty() || (m_paths.size() == 1 && m_paths.first().isEmpty()))
        return false;
    const QString first = mFTPMain::StripTrailingSlash(m_paths.first());
    // The base is the first path's parent with its slash: "/home/a/docs/" is stripped to
    // "/home/a/docs" and gives "/home/a/"; a path without "/" gives an empty base and the walk
    // fails.
    m_base = first.left(first.lastIndexOf(QLatin1Char('/')) + 1);
    if (m_base.isEmpty())
        return false;
    QStringList queue;
    for (const QString& path : m_paths) {
        const QString stripped = mFTPMain::StripTrailingSlash(path);
        // The batch reads every name below the first path's folder: a path from elsewhere would
        // send another file under its name.
        if (stripped.left(stripped.lastIndexOf(QLatin1Char('/')) + 1) != m_base) {
            m_session.ReportLog({FtpLogKind::RefusedUpload, FtpDirection::Up, 0, path, m_base});
            continue;
        }
        const QFileInfo info(stripped);
        if (info.isDir())
            queue.append(info.filePath() + QLatin1Char('/'));
        else if (info.isFile())
            m_files.append(mFTPMain::MakeBatchItem(info.fileName(), info.size()));
    }
    // Breadth first, so each folder is listed, and later made by MKD, after its parent: "docs"
    // comes before "docs/sub".
    while (!queue.isEmpty()) {
        const QString head = queue.takeFirst();
        const QString relative = head.mid(m_base.size());
        if (!relative.isEmpty())
            m_folders.append(mFTPMain::StripTrailingSlash(relative));
        // Linked folders are not followed: a link to a parent would never end.
        const QFileInfoList entries = QDir(head).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo& entry : entries) {
            // Hidden files are taken, but folders whose name begins with "." are not entered.
            if (entry.isDir() && !entry.isSymLink() && !entry.fileName().startsWith(QLatin1Char('.')))
                queue.append(head + entry.fileName() + QLatin1Char('/'));
            else if (entry.isFile())
                m_files.append(mFTPMain::MakeBatchItem(relative + entry.fileName(), entry.size()));
        }
    }
    return true;
}

void FtpUploadTreeOperation::nextFolder()
{
    if (!m_folders.isEmpty()) {
        send(QStringLiteral("MKD ") + m_folders.takeFirst());
        return;
    }
    // Runs once the folder list is empty; the batch reads each file as m_base plus its relative
    // name.
    push(std::make_unique<FtpBatchOperation>(m_session, FtpDirection::Up, m_base, m_files, m_resume));
}

void FtpUploadTreeOperation::Reply(const FtpReply& reply)
{
    // Each reply that yields an outcome moves on; whether MKD succeeded is not looked at.
    if (FtpCommandOperation::OutcomeOf(reply))
        nextFolder();
}
