#include "ftp/engine/FtpFileTransferOperation.h"

#include "ftp/engine/FtpDataChannel.h"
#include "ftp/engine/FtpOperationHost.h"
#include "ftp/engine/FtpTransferOperation.h"
#include "ftp/engine/mFTPMain.h"

FtpFileTransferOperation::FtpFileTransferOperation(FtpOperationHost& session, FtpDirection direction,
                                                   const QString& localFolder, const QString& path, qint64 size,
                                                   bool resume)
    : FtpOperation(session)
    , m_direction(direction)
    , m_localFolder(localFolder)
    , m_path(path)
    , m_size(size)
    , m_resume(resume)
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
    if (m_direction == FtpDirection::Down) {
        startDownload(m_resume);
        return;
    }
    if (!m_resume) {
        startUpload(0);
        return;
    }
    // TYPE I is set: the size is the number of bytes the server has.
    m_state = State::RemoteSize;
    send(QStringLiteral("SIZE ") + m_path);
}

void FtpFileTransferOperation::startDownload(bool resume)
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
    m_state = State::Opening;
    m_ticket = data.OpenDownload(localPath, m_size, resume);
    if (!resume)
        download(0);
}

// A resumed download learns from the writer how much of the file is here already.
void FtpFileTransferOperation::DownloadOpened(quint64 ticket, qint64 offset)
{
    if (ticket != m_ticket || m_state != State::Opening || !m_resume)
        return;
    if (offset >= m_size) {
        // All here already: nothing to fetch.
        m_session.Data().ResumeDownloadAt(offset);
        m_transferred = true;
        m_state = State::Closing;
        m_session.Data().FinishDownload(FtpDownloadWriter::End::Complete);
        return;
    }
    download(offset);
}

void FtpFileTransferOperation::download(qint64 offset)
{
    m_state = State::Moving;
    std::function<void()> refused;
    if (offset > 0) {
        m_session.Data().ResumeDownloadAt(offset);
        refused = [this] { m_restRefused = true; };
    }
    push(std::make_unique<FtpTransferOperation>(m_session, TransferKind::Download, QStringLiteral("RETR ") + m_path,
                                                offset, std::move(refused)));
}

void FtpFileTransferOperation::Reply(const FtpReply& reply)
{
    if (m_state == State::RemoteSize && reply.IsFinal() && !reply.IsPreliminary())
        remoteSize(reply);
}

// "213 n": the server has n bytes of the file. No file there, or no SIZE: the whole file goes.
void FtpFileTransferOperation::remoteSize(const FtpReply& reply)
{
    bool ok = false;
    const qint64 have = reply.code == 213 ? reply.text.mid(4).trimmed().toLongLong(&ok) : 0;
    if (!ok || have <= 0 || have > m_size) {
        startUpload(0);
        return;
    }
    if (have == m_size) {
        // All there already: nothing to send.
        m_transferred = true;
        finish(CommandState::Succeeded);
        return;
    }
    startUpload(have);
}

void FtpFileTransferOperation::startUpload(qint64 offset)
{
    m_state = State::Moving;
    if (!m_session.Data().OpenUpload(m_localFolder + m_path, m_size, offset)) {
        m_session.Data().FinishUpload();
        fail(FtpError::LocalFile, m_localFolder + m_path);
        return;
    }
    std::function<void()> refused;
    if (offset > 0)
        refused = [this] { m_restRefused = true; };
    push(std::make_unique<FtpTransferOperation>(m_session, TransferKind::Upload, QStringLiteral("STOR ") + m_path, offset,
                                                std::move(refused)));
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
    if (m_restRefused) {
        // Nothing moved: the local file, or the server's, is as it was.
        if (m_direction == FtpDirection::Up)
            data.FinishUpload();
        else
            data.FinishDownload(FtpDownloadWriter::End::Dropped);
        askFullTransfer(FtpLogKind::RestRefused);
        return;
    }
    if (m_direction == FtpDirection::Down && data.RestIgnored()) {
        data.FinishDownload(FtpDownloadWriter::End::Undo);
        askFullTransfer(FtpLogKind::RestIgnored);
        return;
    }
    // A connection that ended early is a failed transfer, not a short file.
    m_transferred = outcome == CommandState::Succeeded && !endedShort();
    if (m_direction == FtpDirection::Up) {
        data.FinishUpload();
        finish(m_transferred ? CommandState::Succeeded : CommandState::Failed);
        return;
    }
    m_state = State::Closing;
    data.FinishDownload(m_transferred ? FtpDownloadWriter::End::Complete : FtpDownloadWriter::End::Dropped);
}

void FtpFileTransferOperation::askFullTransfer(FtpLogKind why)
{
    m_state = State::Asking;
    m_restRefused = false;
    m_session.ReportLog({why, m_direction, 0, m_path, {}, 0, 0});
    m_session.AskFullTransfer(*this, m_direction, m_path);
}

// Yes: the whole file again, from its start; a download replaces the local part only once it is
// complete. No: the file is not transferred and both sides stay as they were.
void FtpFileTransferOperation::Decided(bool yes)
{
    if (m_state != State::Asking)
        return;
    m_resume = false;
    if (!yes) {
        finish(CommandState::Failed);
        return;
    }
    if (m_direction == FtpDirection::Down)
        startDownload(false);
    else
        startUpload(0);
}

// The download is done once a complete file has taken the place of the local one.
void FtpFileTransferOperation::DownloadFinished(quint64 ticket, bool placed)
{
    if (ticket != m_ticket || m_state != State::Closing)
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
