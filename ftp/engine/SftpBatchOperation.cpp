/*
 * Runs a batch's files one at a time. The constructor parses the items and sums their sizes; next
 * starts a download or upload sub-operation for each item; SubOperationEnded records the first
 * failure, adds the file's size to the done count and schedules next. The batch finishes when next
 * finds no item left.
 */
#include "ftp/engine/SftpBatchOperation.h"

#include "ftp/engine/SftpDownloadOperation.h"
#include "ftp/engine/SftpUploadOperation.h"


SftpBatchOperation::SftpBatchOperation(SftpOperationHost& host, SftpOperation* parent, SftpDirection direction,
                                       const QString& localFolder, const QString& remoteFolder,
                                       const QStringList& items, bool resume)
    : SftpOperation(host, parent), m_direction(direction), m_localFolder(localFolder), m_remoteFolder(remoteFolder),
      m_resume(resume)
{
    // The trailing slashes let a folder and a relative path be joined directly.
    if (!m_localFolder.endsWith(QLatin1Char('/')))
        m_localFolder += QLatin1Char('/');
    if (!m_remoteFolder.endsWith(QLatin1Char('/')))
        m_remoteFolder += QLatin1Char('/');
    for (const QString& line : items) {
        // The last "?" splits: "a?b.txt?1,024" gives path "a?b.txt" and size 1024; with no "?" the
        // size is 0.
        const qsizetype mark = line.lastIndexOf(QLatin1Char('?'));
        Item item;
        item.path = mark < 0 ? line : line.left(mark);
        item.size = mark < 0 ? 0 : line.mid(mark + 1).remove(QLatin1Char(',')).toLongLong();
        m_batchSize += item.size;
        m_items.push_back(item);
    }
}

bool SftpBatchOperation::IsInside(const QString& relative)
{
    if (relative.isEmpty() || relative.startsWith(QLatin1Char('/')))
        return false;
    for (const QString& part : relative.split(QLatin1Char('/'))) {
        // Rejects "/etc", "a//b" and "sub/../x".
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

void SftpBatchOperation::Start()
{
    next();
}

void SftpBatchOperation::next()
{
    if (m_index >= m_items.size())
        return finish(m_firstError);
    // The index moves on first, so SubOperationEnded finds this item at m_index - 1.
    const Item& item = m_items[m_index++];
    if (!IsInside(item.path)) {
        // A refused name is recorded only while m_firstError still tests true, and the batch goes
        // on with the next item.
        if (m_firstError)
            m_firstError = common::Error{SftpError::UnsafeName, item.path};
        return next();
    }
    SftpProgress start;
    start.direction = m_direction;
    start.localFolder = m_localFolder;
    start.remoteFolder = m_remoteFolder;
    start.name = item.path;
    // The sizes of the files ended before this one, failed ones included.
    start.batchDone = m_batchDone;
    start.batchSize = m_batchSize;
    m_host.BeginFile(start);
    const QString local = m_localFolder + item.path;
    const QByteArray remote = (m_remoteFolder + item.path).toUtf8();
    if (m_direction == SftpDirection::Down)
        m_file = std::make_unique<SftpDownloadOperation>(m_host, this, remote, local, m_resume);
    else
        m_file = std::make_unique<SftpUploadOperation>(m_host, this, local, remote, m_resume);
    m_file->Start();
}

void SftpBatchOperation::SubOperationEnded(SftpOperation& sub, const common::Status& status)
{
    Q_UNUSED(sub)
    if (!status && m_firstError)
        m_firstError = status;
    m_batchDone += m_items[m_index - 1].size;
    // The file's object may still be on the stack that told its end; it goes later.
    m_endedFiles.push_back(std::move(m_file));
    // next runs only while the batch has not ended in the meantime.
    later([this] {
        m_endedFiles.clear();
        if (!Ended())
            next();
    });
}

void SftpBatchOperation::Stop()
{
    // Only the file in flight is told to stop.
    if (m_file)
        m_file->Stop();
}
