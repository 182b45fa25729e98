/*
 * Puts the SFTP session behind the FTP window's interface. Each window command goes to the
 * SftpSession, and the SFTP number that comes back is mapped in m_ids to a window number of its
 * own, announced with OperationStarted. When the session reports an end, ended looks up that
 * mapping and re-emits the end under the window's number, with the status passed through
 * ForWindow. Progress and log-on stages become the window's bars, status and log lines. A rename
 * takes two steps: RenameItem reserves a number and asks for the name, and AnswerNewName sends the
 * single SFTP request. Results that need no server are emitted from the event loop, so the caller
 * already holds the number.
 */
#include "ftp/engine/SftpSiteSession.h"

#include <QTimer>

SftpSiteSession::SftpSiteSession(QObject* parent) : FtpRemoteSession(parent)
{
    // Ends go to ended for translation; the three log-on questions are forwarded unchanged as this
    // class's signals of the same names.
    connect(&m_sftp, &SftpSession::OperationEnded, this, &SftpSiteSession::ended);
    connect(&m_sftp, &SftpSession::ProgressChanged, this, &SftpSiteSession::progress);
    connect(&m_sftp, &SftpSession::StageReached, this, &SftpSiteSession::stage);
    connect(&m_sftp, &SftpSession::HostKeyUnknown, this, &SftpSiteSession::HostKeyUnknown);
    connect(&m_sftp, &SftpSession::PassphraseNeeded, this, &SftpSiteSession::PassphraseNeeded);
    connect(&m_sftp, &SftpSession::PasswordNeeded, this, &SftpSiteSession::PasswordNeeded);
}

common::Status SftpSiteSession::ForWindow(const common::Status& status)
{
    // A success passes through untouched; only errors are looked at.
    if (status)
        return status;
    const common::Error& error = status.error();
    switch (error.code) {
    case SftpError::Cancelled: return common::Error{FtpError::Cancelled, error.detail};
    case SftpError::NotConnected: return common::Error{FtpError::NotConnected, error.detail};
    default: return status;
    }
}

FtpOperationId SftpSiteSession::track(SftpOperationId id)
{
    // m_lastId is shared with endAtOnce and RenameItem, so every number handed to the window is
    // distinct, starting at 1.
    const FtpOperationId ours = ++m_lastId;
    m_ids[id] = ours;
    emit OperationStarted(ours);
    return ours;
}

FtpOperationId SftpSiteSession::endAtOnce(const common::Status& status)
{
    const FtpOperationId ours = ++m_lastId;
    // Deferred to the event loop so the caller has the number before its OperationEnded arrives;
    // the status is captured by value.
    QTimer::singleShot(0, this, [this, ours, status] { emit OperationEnded(ours, status); });
    return ours;
}

void SftpSiteSession::ended(SftpOperationId id, const common::Status& status)
{
    const auto found = m_ids.find(id);
    // An end with no mapping was not started through track or AnswerNewName and is ignored.
    if (found == m_ids.end())
        return;
    const FtpOperationId ours = found->second;
    m_ids.erase(found);
    // Clearing the shown name makes the next progress report emit FileStarted again, even for a
    // file of the same name.
    m_fileShown.clear();
    if (m_ids.empty())
        emit StatusChanged(FtpStatus{});
    emit OperationEnded(ours, ForWindow(status));
}

FtpOperationId SftpSiteSession::Running() const
{
    // Of several mapped operations, the one with the lowest SFTP number is reported, since the map
    // is ordered by key; with none, a rename waiting for its name, else 0.
    return m_ids.empty() ? m_renaming : m_ids.begin()->second;
}

FtpOperationId SftpSiteSession::LogOn(const FtpConnectionParams& params)
{
    // Kept even when closing, so Params reflects the last request.
    m_params = params;
    if (m_closing)
        return endAtOnce(common::Error{FtpError::Closing, {}});
    // Only these fields reach the SFTP side; PassiveMode stays in m_params alone.
    SftpConnectionParams sftp;
    sftp.Host = params.Host;
    sftp.UserName = params.UserName;
    sftp.Password = params.Password;
    sftp.RemoteFolder = params.RemoteFolder;
    sftp.RemotePort = params.RemotePort;
    sftp.WaitTime = params.WaitTime;
    sftp.KeyFile = params.KeyFile;
    sftp.ShowHidden = params.ShowHidden;
    return track(m_sftp.LogOn(sftp));
}

void SftpSiteSession::Disconnect()
{
    m_sftp.Disconnect();
    // A rename still waiting for its name ends as Cancelled through the empty-answer path.
    if (m_renaming != 0)
        AnswerNewName(QString());
}

void SftpSiteSession::EnterClosing()
{
    m_closing = true;
    Disconnect();
}

FtpOperationId SftpSiteSession::AbortCommand()
{
    // A fresh number ending in success is returned; the cancelled operation reports its own end
    // through ended.
    m_sftp.Cancel();
    return endAtOnce({});
}

// SFTP renames in one request; the new name is asked for first, as the FTP window does after
// the server agreed to RNFR.
FtpOperationId SftpSiteSession::RenameItem(const QString& name)
{
    // Both no connection and a rename already waiting end with NotConnected.
    if (!m_sftp.IsConnected() || m_renaming != 0)
        return endAtOnce(common::Error{FtpError::NotConnected, {}});
    m_renaming = ++m_lastId;
    m_oldName = name;
    const FtpOperationId id = m_renaming;
    emit OperationStarted(id);
    // Asked from the event loop, after the window has the number; if the rename was answered or
    // dropped by then, m_renaming differs and nothing is asked.
    QTimer::singleShot(0, this, [this, id] {
        if (m_renaming == id)
            emit NewNameNeeded(id, m_oldName);
    });
    return id;
}

void SftpSiteSession::AnswerNewName(const QString& answer)
{
    const FtpOperationId id = m_renaming;
    if (id == 0)
        return;
    // Cleared first, so a second answer finds no rename and returns.
    m_renaming = 0;
    QString name = answer;
    // "b/" becomes "b"; "/" alone becomes empty and so counts as cancelling.
    while (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    // An empty or unchanged name ends as Cancelled, deferred, with no request sent.
    if (name.isEmpty() || name == m_oldName) {
        QTimer::singleShot(0, this, [this, id] { emit OperationEnded(id, common::Error{FtpError::Cancelled, {}}); });
        return;
    }
    // The reserved number is tied to the session's rename, so its end comes back through ended.
    m_ids[m_sftp.RenameItem(m_oldName, name)] = id;
}

FtpOperationId SftpSiteSession::ListFolder(const QString& key)
{
    // The cache key always ends in "/" ("pub" is looked up as "pub/"); the getting-list status is
    // shown only when no cached listing means a fetch will happen.
    if (!m_sftp.Listing(key.endsWith(QLatin1Char('/')) ? key : key + QLatin1Char('/')))
        emit StatusChanged(FtpStatus{FtpActivity::GettingList});
    return track(m_sftp.ListFolder(key));
}

FtpOperationId SftpSiteSession::DownloadBatch(const QString& localFolder, const QStringList& batch, bool resume)
{
    return track(m_sftp.DownloadBatch(localFolder, batch, resume));
}

FtpOperationId SftpSiteSession::UploadBatch(const QString& localFolder, const QStringList& batch, bool resume)
{
    return track(m_sftp.UploadBatch(localFolder, batch, resume));
}

FtpOperationId SftpSiteSession::DownloadTransferList(const QString& targetFolder, const QStringList& lines, bool resume)
{
    return track(m_sftp.DownloadTransferList(targetFolder, lines, resume));
}

FtpOperationId SftpSiteSession::UploadLocalPaths(const QStringList& paths, bool resume)
{
    return track(m_sftp.UploadLocalPaths(paths, resume));
}

void SftpSiteSession::progress(const SftpProgress& progress)
{
    // Each new name emits FileStarted and a Transferring status once; later reports for that file
    // only move the bars.
    const FtpDirection direction = progress.direction == SftpDirection::Down ? FtpDirection::Down : FtpDirection::Up;
    if (progress.name != m_fileShown) {
        m_fileShown = progress.name;
        emit FileStarted(FtpFileTransfer{direction, progress.remoteFolder, progress.localFolder, progress.name});
        FtpStatus status;
        status.activity = FtpActivity::Transferring;
        status.direction = direction;
        status.name = progress.name;
        emit StatusChanged(status);
    }
    FtpProgress bars;
    bars.fileValue = double(progress.fileDone);
    bars.fileMax = double(progress.fileSize);
    // The total is the batch bytes before this file plus this file's progress; its maximum takes
    // the larger bound, so a grown file never overflows the bar: batchSize 100, batchDone 80,
    // fileSize 30 gives totalMax 110.
    bars.totalValue = double(progress.batchDone + progress.fileDone);
    bars.totalMax = double(std::max(progress.batchSize, progress.batchDone + progress.fileSize));
    emit ProgressChanged(bars);
}

// The log tells how far the log-on came, in lines of its own.
void SftpSiteSession::stage(SftpStage stage, const QString& detail)
{
    FtpLogEntry entry;
    entry.kind = FtpLogKind::SshStage;
    entry.code = int(stage);
    entry.text = detail;
    emit Logged(entry);
}
