#include "ftp/engine/FtpFileTransferOperation.h"

#include "ftp/engine/FtpDataChannel.h"
#include "ftp/engine/FtpOperationHost.h"
#include "ftp/engine/FtpTransferOperation.h"
#include "ftp/engine/mFTPMain.h"

#include <QFile>
#include <QFileInfo>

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
    FtpStatus status;
    status.activity = FtpActivity::Transferring;
    status.direction = m_direction;
    status.name = m_path;
    m_session.ReportStatus(status);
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
        FtpLogEntry refused;
        refused.kind = FtpLogKind::RefusedOutside;
        refused.text = m_path;
        refused.detail = m_localFolder;
        m_session.ReportLog(refused);
        fail(FtpError::UnsafeName, m_path);
        return;
    }
    // A link is replaced itself, never written through to where it points.
    if (QFileInfo(localPath).isSymLink())
        QFile::remove(localPath);
    m_replacing = QFileInfo::exists(localPath);
    FtpDataChannel& data = m_session.Data();
    data.SetPrg1(0, double(m_size));
    if (!data.OpenDownload(localPath, m_size)) {
        fail(FtpError::LocalFile, localPath);
        return;
    }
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
    FtpLogEntry entry;
    entry.kind = FtpLogKind::EndedShort;
    entry.direction = m_direction;
    entry.text = m_path;
    entry.number = data.FileDone();
    entry.total = data.FileSize();
    m_session.ReportLog(entry);
    return true;
}

void FtpFileTransferOperation::SubOperationDone(CommandState outcome)
{
    FtpDataChannel& data = m_session.Data();
    // A connection that ended early is a failed transfer, not a short file.
    bool done = outcome == CommandState::Succeeded && !endedShort();
    if (m_direction == FtpDirection::Down)
        done = data.FinishDownload(done) && done;
    else
        data.FinishUpload();
    finish(done ? CommandState::Succeeded : CommandState::Failed);
}

void FtpFileTransferOperation::Abandoned(CommandState outcome)
{
    FtpDataChannel& data = m_session.Data();
    if (m_direction == FtpDirection::Down)
        data.FinishDownload(outcome == CommandState::Cancelled && !m_replacing);
    else
        data.FinishUpload();
}
