/*
 * Downloads a transfer list into a local folder. The constructor splits the lines into files
 * ("name?size") and folders to read. readNextFolder walks the folders breadth-first through
 * SftpFolderReader, queueing subfolders, recording files relative to the current folder, and
 * noting one local folder per remote one. makeNextFolder then makes the local folders one at a
 * time, each FolderMade signal asking for the next. Finally it hands all files to one
 * SftpBatchOperation, whose result ends this operation.
 */
#include "ftp/engine/SftpDownloadTreeOperation.h"

#include "ftp/engine/SftpBatchOperation.h"
#include "ftp/engine/SftpLocalFiles.h"

SftpDownloadTreeOperation::SftpDownloadTreeOperation(SftpOperationHost& host, const QString& localFolder,
                                                     const QStringList& lines, bool resume)
    : SftpOperation(host), m_localFolder(localFolder), m_base(host.CurrentFolder()), m_resume(resume),
      m_reader(host, *this)
{
    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        // A "?" marks a file line, such as "a.txt?1200"; any other line is a folder path, given a
        // trailing "/" if it lacks one.
        if (line.contains(QLatin1Char('?')))
            m_files << line;
        else
            m_toRead.push_back(line.endsWith(QLatin1Char('/')) ? line : line + QLatin1Char('/'));
    }
}

SftpDownloadTreeOperation::~SftpDownloadTreeOperation()
{
    QObject::disconnect(m_made);
    QObject::disconnect(m_failed);
}

// A folder outside the current one has no place in the local folder.
QString SftpDownloadTreeOperation::relative(const QString& remote) const
{
    // For example, base "/home/u/" and "/home/u/docs/x/" give "docs/x/", while "/srv/" gives "".
    return remote.startsWith(m_base) ? remote.mid(m_base.size()) : QString();
}

void SftpDownloadTreeOperation::Start()
{
    SftpLocalFiles& local = m_host.LocalFiles();
    m_ticket = m_host.NewTicket();
    const quint64 ticket = m_ticket;
    m_made = QObject::connect(&local, &SftpLocalFiles::FolderMade, &local, whileAlive([this, ticket](quint64 t) {
        if (t == ticket)
            makeNextFolder();
    }));
    m_failed = QObject::connect(&local, &SftpLocalFiles::Failed, &local, whileAlive([this, ticket](quint64 t, const QString& reason) {
        if (t == ticket)
            finish(common::Error{SftpError::LocalFile, reason});
    }));
    readNextFolder();
}

void SftpDownloadTreeOperation::readNextFolder()
{
    if (m_toRead.empty())
        return makeNextFolder();
    const QString folder = m_toRead.front();
    m_toRead.pop_front();
    const QString rel = relative(folder);
    // The last "/" is cut before IsInside checks the relative path; an empty path stays as it is.
    if (!SftpBatchOperation::IsInside(rel.chopped(rel.isEmpty() ? 0 : 1)))
        return finish(common::Error{SftpError::UnsafeName, folder});
    // Parents are met before their children, so each local folder is recorded after its parent.
    m_localFolders << m_localFolder + QLatin1Char('/') + rel;
    m_reader.Read(
        folder.toUtf8(),
        [this, folder, rel](std::vector<SftpFolderReader::Entry>& entries) {
            for (const SftpFolderReader::Entry& entry : entries) {
                const QString name = QString::fromUtf8(entry.name);
                if (entry.attributes.isFolder())
                    m_toRead.push_back(folder + name + QLatin1Char('/'));
                else if (!entry.attributes.isLink())
                    m_files << rel + name + QLatin1Char('?') + QString::number(entry.attributes.size);
            }
        },
        [this](const common::Status& status) {
            if (!status)
                return finish(status);
            readNextFolder();
        });
}

void SftpDownloadTreeOperation::makeNextFolder()
{
    // FolderMade may still arrive after the operation ended; it is then ignored.
    if (Ended())
        return;
    if (!m_localFolders.isEmpty())
        return m_host.LocalFiles().MakeFolder(m_ticket, m_localFolders.takeFirst());
    if (m_files.isEmpty())
        return finish({});
    m_batch = std::make_unique<SftpBatchOperation>(m_host, this, SftpDirection::Down, m_localFolder, m_base, m_files,
                                                   m_resume);
    m_batch->Start();
}

void SftpDownloadTreeOperation::SubOperationEnded(SftpOperation& sub, const common::Status& status)
{
    // The batch's result, success or error, becomes this operation's result.
    Q_UNUSED(sub)
    finish(status);
}

void SftpDownloadTreeOperation::Stop()
{
    // Before the batch exists there is nothing to stop here.
    if (m_batch)
        m_batch->Stop();
}
