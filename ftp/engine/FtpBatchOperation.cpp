/*
 * Moves a batch of files as a chain of sub-operations. Start reports the batch, checks the local
 * folder and sends TYPE I. A successful reply moves the state to Files, sets the progress range
 * and starts next, which pushes one FtpFileTransferOperation per item. SubOperationDone logs each
 * file's outcome and pushes the following one. The state gates Reply, so only the TYPE answer is
 * acted on, and end closes the data connection and decides the batch's result.
 */
#include "ftp/engine/FtpBatchOperation.h"

#include "ftp/engine/FtpCommandOperation.h"
#include "ftp/engine/FtpDataChannel.h"
#include "ftp/engine/FtpFileTransferOperation.h"
#include "ftp/engine/FtpOperationHost.h"

#include <QFileInfo>

FtpBatchOperation::FtpBatchOperation(FtpOperationHost& session, FtpDirection direction, const QString& localFolder,
                                     const QStringList& batch, bool resume)
    : FtpOperation(session)
    , m_direction(direction)
    , m_localFolder(localFolder.endsWith(QLatin1Char('/')) ? localFolder : localFolder + QLatin1Char('/'))
    , m_count(int(batch.size()))
    , m_resume(resume)
{
    for (const QString& text : batch)
        m_items.append(mFTPMain::SplitBatchItem(text));
}

void FtpBatchOperation::Start()
{
    m_session.ReportStatus({FtpActivity::Batch, m_direction, {}, 0, m_count});
    m_session.ReportBatch(m_direction, m_count);
    if (!QFileInfo(m_localFolder).isDir()) {
        m_state = State::Done;
        // The state is Done before the failure, so Reply ignores anything that still arrives.
        fail(FtpError::NoLocalFolder, m_localFolder);
        return;
    }
    send(QStringLiteral("TYPE I"));
}

void FtpBatchOperation::Reply(const FtpReply& reply)
{
    const std::optional<CommandState> outcome = FtpCommandOperation::OutcomeOf(reply);
    if (m_state != State::Type || !outcome)
        return;
    // A refused TYPE fails the whole batch before any file is tried.
    if (*outcome != CommandState::Succeeded) {
        m_state = State::Done;
        m_session.Data().CloseWinsock2();
        finish(CommandState::Failed);
        return;
    }
    m_state = State::Files;
    double total = 0;
    for (const mFTPMain::BatchItem& item : m_items)
        total += double(item.size);
    FtpDataChannel& data = m_session.Data();
    data.SetPrg2(0, total);
    data.BatchDone = 0;
    next();
}

void FtpBatchOperation::next()
{
    // m_index starts at -1, so the first call takes item 0; once the last item is done, the batch
    // ends.
    if (++m_index >= m_items.size()) {
        end();
        return;
    }
    const mFTPMain::BatchItem& item = m_items.at(m_index);
    push(std::make_unique<FtpFileTransferOperation>(m_session, m_direction, m_localFolder, item.path, item.size, m_resume));
}

void FtpBatchOperation::SubOperationDone(CommandState outcome)
{
    const mFTPMain::BatchItem& item = m_items.at(m_index);
    const QString name = item.path.section(QLatin1Char('/'), -1);
    if (outcome == CommandState::Succeeded) {
        log(FtpLogKind::FileSucceeded, name);
        ++m_transferred;
    } else {
        log(FtpLogKind::FileFailed, name);
    }
    // A file adds its full size to BatchDone whether it succeeded or failed, so the progress
    // reaches its end.
    m_session.Data().BatchDone += item.size;
    next();
}

void FtpBatchOperation::end()
{
    m_state = State::Done;
    m_session.Data().CloseWinsock2();
    m_session.ReportStatus({});
    // An upload in which no file arrived fails, while a download succeeds even if every file
    // failed.
    if (m_direction == FtpDirection::Up && m_transferred == 0) {
        fail(FtpError::NothingTransferred);
        return;
    }
    finish(CommandState::Succeeded);
}

void FtpBatchOperation::Abandoned(CommandState outcome)
{
    // A cancel is logged only during the files stage, not while TYPE was pending; the status is
    // cleared for every outcome.
    if (outcome == CommandState::Cancelled && m_state == State::Files)
        log(FtpLogKind::BatchCancelled);
    m_session.ReportStatus({});
}

void FtpBatchOperation::log(FtpLogKind kind, const QString& name)
{
    m_session.ReportLog({kind, m_direction, 0, name, {}, 0, 0});
}
