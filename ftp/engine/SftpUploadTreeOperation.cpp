/*
 * Sends local files and folders into the remote folder current at construction. The parent of the
 * first path becomes the local base; Start asks the local files to walk the paths from it. The
 * folders found are then made on the server one MKDIR at a time, and a single batch operation
 * sends all files, its end becoming this operation's end.
 */
#include "ftp/engine/SftpUploadTreeOperation.h"

#include "ftp/engine/SftpBatchOperation.h"
#include "ftp/engine/SftpLocalFiles.h"
#include "ftp/engine/SftpProtocol.h"

#include <QFileInfo>

SftpUploadTreeOperation::SftpUploadTreeOperation(SftpOperationHost& host, const QStringList& paths, bool resume)
    : SftpOperation(host), m_paths(paths), m_remote(host.CurrentFolder()), m_resume(resume)
{
    if (!paths.isEmpty()) {
        QString first = paths.first();
        // "/home/u/docs/" gives the base "/home/u", the parent of docs; a lone "/" is kept whole.
        while (first.size() > 1 && first.endsWith(QLatin1Char('/')))
            first.chop(1);
        m_base = QFileInfo(first).absolutePath();
    }
}

SftpUploadTreeOperation::~SftpUploadTreeOperation()
{
    QObject::disconnect(m_walked);
}

void SftpUploadTreeOperation::Start()
{
    // Happens for an empty path list; ends at once as LocalFile with no detail.
    if (m_base.isEmpty())
        return finish(common::Error{SftpError::LocalFile, QString()});
    SftpLocalFiles& local = m_host.LocalFiles();
    m_ticket = m_host.NewTicket();
    const quint64 ticket = m_ticket;
    m_walked = QObject::connect(&local, &SftpLocalFiles::Walked, &local,
                                whileAlive([this, ticket](quint64 t, const QStringList& files, const QStringList& folders) {
                                    if (t == ticket)
                                        walked(files, folders);
                                }));
    local.Walk(m_ticket, m_base, m_paths);
}

void SftpUploadTreeOperation::walked(const QStringList& files, const QStringList& folders)
{
    m_files = files;
    m_folders = folders;
    makeNextFolder();
}

void SftpUploadTreeOperation::makeNextFolder()
{
    if (!m_folders.isEmpty()) {
        SftpWriter mkdir = request(SftpProtocol::Mkdir);
        // Each walked folder name is appended as it stands to the remote folder's text.
        mkdir.string((m_remote + m_folders.takeFirst()).toUtf8()).u32(0);
        // A folder that is there already refuses; its files still go into it.
        send(mkdir, [this](quint8, SftpReader&) { makeNextFolder(); });
        return;
    }
    // The batch has this operation as its parent, so its end arrives in SubOperationEnded.
    m_batch = std::make_unique<SftpBatchOperation>(m_host, this, SftpDirection::Up, m_base, m_remote, m_files, m_resume);
    m_batch->Start();
}

void SftpUploadTreeOperation::SubOperationEnded(SftpOperation& sub, const common::Status& status)
{
    Q_UNUSED(sub)
    finish(status);
}

void SftpUploadTreeOperation::Stop()
{
    // A stop during the walk or the MKDIRs finds no batch and does nothing.
    if (m_batch)
        m_batch->Stop();
}
