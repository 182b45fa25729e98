#include "ftp/engine/FtpFileTransferOperation.h"

#include "ftp/engine/FtpDataChannel.h"
#include "ftp/engine/FtpOperationHost.h"
#include "ftp/engine/FtpTransferOperation.h"
#include "ftp/engine/mFTPMain.h"


FtpFileTransferOperation::FtpFileTransferOperation(FtpOperationHost& session, FtpDirection direction,
                                                   const QString& localFolder, const QString& path, qint64 size)
    : FtpOperation(session)
    , m_direction(direction)
    , m_localFolder(localFolder)
    , m_path(path)
    , m_size(size)
{
}

QString FtpFileTransferOperation::LocalPathFor(const QString& localFolder, const QString& relativeRemotePath)
{
    if (!mFTPMain::IsSafeRelativePath(relativeRemotePath))
        return {};
    return localFolder + relativeRemotePath;
}

void FtpFileTransferOperation::Start()
{
    m_session.ReportStatus({FtpActivity::Transferring, m_direction, m_path});
    m_session.ReportFile({m_direction, m_session.CurrentFolder(), m_localFolder, m_path});
    if (m_direction == FtpDirection::Down)
        startDownload();
    else
        startUpload();
}

void FtpFileTransferOperation::startDownload()
{
    const QString localPath = LocalPathFor(m_localFolder, m_path);
    if (localPath.isEmpty()) {
        // The server named a file outside the folder the user chose.
        m_session.ReportLog({FtpLogKind::RefusedOutside, m_direction, 0, m_path, m_localFolder});
        fail(FtpError::UnsafeName, m_path);
        return;
    }
    FtpDataChannel& data = m_session.Data();
    data.SetPrg1(0, double(m_size));
    m_ticket = data.OpenDownload(localPath, m_size);
    push(std::make_unique<FtpTransferOperation>(m_session, TransferKind::Download, QStringLiteral("RETR ") + m_path));
}

void FtpFileTransferOperation::startUpload()
{
    if (!m_session.Data().OpenUpload(m_localFolder + m_path, m_size)) {
        m_session.Data().FinishUpload();
        fail(FtpError::LocalFile, m_localFolder + m_path);
        return;
    }
    push(std::make_unique<FtpTransferOperation>(m_session, TransferKind::Upload, QStringLiteral("STOR ") + m_path));
}

bool FtpFileTransferOperation::endedShort()
{
    const FtpDataChannel& data = m_session.Data();
    if (data.FileDone() >= data.FileSize())
        return false;
    m_session.ReportLog({FtpLogKind::EndedShort, m_direction, 0, m_path, {}, data.FileDone(), data.FileSize()});
    return true;
}

void FtpFileTransferOperation::SubOperationDone(CommandState outcome)
{
    FtpDataChannel& data = m_session.Data();
    // A connection that ended early is a failed transfer, not a short file.
    m_transferred = outcome == CommandState::Succeeded && !endedShort();
    if (m_direction == FtpDirection::Up) {
        data.FinishUpload();
        finish(m_transferred ? CommandState::Succeeded : CommandState::Failed);
        return;
    }
    data.FinishDownload(m_transferred ? FtpDownloadWriter::End::Complete : FtpDownloadWriter::End::Dropped);
}

// The download is done once a complete file has taken the place of the local one.
void FtpFileTransferOperation::DownloadFinished(quint64 ticket, bool placed)
{
    if (ticket != m_ticket)
        return;
    finish(m_transferred && placed ? CommandState::Succeeded : CommandState::Failed);
}

void FtpFileTransferOperation::Abandoned(CommandState)
{
    FtpDataChannel& data = m_session.Data();
    if (m_direction == FtpDirection::Down)
        data.FinishDownload(FtpDownloadWriter::End::Dropped);
    else
        data.FinishUpload();
}
