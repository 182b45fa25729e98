/*
 * Runs operations one at a time on a stack. m_queued holds waiting top-level operations, and the
 * front of m_operations is the one whose id the window knows. Pushed sub-operations sit above it
 * with id 0, and only the top one receives replies and channel events. Finishing, retiring and
 * stopping move operation objects into m_ended, which is emptied later from the event loop. ended
 * reports the result and starts the next queued operation.
 */
#include "ftp/engine/FtpSession.h"

#include "ftp/engine/FtpBatchOperation.h"
#include "ftp/engine/FtpCommandOperation.h"
#include "ftp/engine/FtpCwdOperation.h"
#include "ftp/engine/FtpDeleteTreeOperation.h"
#include "ftp/engine/FtpDownloadTreeOperation.h"
#include "ftp/engine/FtpListOperation.h"
#include "ftp/engine/FtpLogOnOperation.h"
#include "ftp/engine/FtpRenameOperation.h"
#include "ftp/engine/FtpUploadTreeOperation.h"
#include "ftp/engine/mFTPMain.h"

#include "platform/net/WinsockError.h"

#include <QMetaObject>

#include <algorithm>

namespace WinsockError = platform::WinsockError;
using platform::WinsockControl;

FtpSession::FtpSession(QObject* parent)
    : FtpRemoteSession(parent)
{
    connect(&m_command, &FtpControlChannel::Replied, this, &FtpSession::reply);
    connect(&m_command, &FtpControlChannel::Continued, this, [this](const QString& line) {
        if (FtpOperation* operation = top())
            operation->Continued(line);
    });
    connect(&m_command, &FtpControlChannel::Broken, this, &FtpSession::controlBroken);
    connect(&m_command, &FtpControlChannel::Logged, this, &FtpSession::Logged);
    connect(&m_command, &FtpControlChannel::Secured, this, [this] {
        if (FtpOperation* operation = top())
            operation->ControlSecured();
    });
    connect(&m_command, &FtpControlChannel::CertificateQuestion, this,
            [this] { emit CertificateNeeded(m_command.Winsock1().CertificateQuestion()); });
    connect(&m_data, &FtpDataChannel::Closed, this, [this] {
        if (FtpOperation* operation = top())
            operation->DataClosed();
    });
    connect(&m_data, &FtpDataChannel::Connected, this, [this] {
        if (FtpOperation* operation = top())
            operation->DataConnected();
    });
    connect(&m_data, &FtpDataChannel::DownloadOpened, this, [this](quint64 ticket, qint64 offset) {
        if (FtpOperation* operation = top())
            operation->DownloadOpened(ticket, offset);
    });
    connect(&m_data, &FtpDataChannel::DownloadFinished, this, [this](quint64 ticket, bool placed) {
        if (FtpOperation* operation = top())
            operation->DownloadFinished(ticket, placed);
    });
    connect(&m_data, &FtpDataChannel::Failed, this, &FtpSession::dataFailed);
    connect(&m_data, &FtpDataChannel::Activity, &m_command, &FtpControlChannel::Touch);
    connect(&m_data, &FtpDataChannel::Logged, this, &FtpSession::Logged);
    connect(&m_data, &FtpDataChannel::ProgressChanged, this, &FtpSession::ProgressChanged);
}

FtpSession::~FtpSession()
{
    // The operations' files are closed as by a disconnect; nobody hears of their end.
    const QSignalBlocker quiet(this);
    // The queue is emptied first so that the ended call inside stopAll has nothing to start.
    m_queued.clear();
    stopAll(CommandState::Failed, {FtpError::Closing, {}});
}

bool FtpSession::IsBusy() const
{
    // A data connection that is still open also counts as busy.
    return !m_operations.empty() || !m_queued.empty()
        || const_cast<FtpDataChannel&>(m_data).Winsock2().State() != WinsockControl::sckClosed;
}

FtpOperationId FtpSession::Running() const
{
    return m_operations.empty() ? 0 : m_operations.front().id;
}

FtpOperation* FtpSession::top() const
{
    return m_operations.empty() ? nullptr : m_operations.back().operation.get();
}

bool FtpSession::IsRunning(const FtpOperation& operation) const
{
    return std::any_of(m_operations.begin(), m_operations.end(),
                       [&](const Entry& entry) { return entry.operation.get() == &operation; });
}

FtpOperationId FtpSession::start(std::unique_ptr<FtpOperation> operation, bool needsConnection)
{
    // While closing, the operation is never queued; it gets a fresh id and a queued failure.
    if (m_command.State() == CommandState::Closing)
        return endAtOnce({FtpError::Closing, {}});
    const FtpOperationId id = ++m_lastId;
    m_queued.push_back({std::move(operation), id, needsConnection});
    startNext();
    return id;
}

FtpOperationId FtpSession::endAtOnce(const common::Error& error)
{
    const FtpOperationId id = ++m_lastId;
    // The signal is queued so that the caller gets the id before the end arrives.
    QMetaObject::invokeMethod(this, [this, id, error] { emit OperationEnded(id, error); }, Qt::QueuedConnection);
    return id;
}

void FtpSession::startNext()
{
    // An operation that ends while it starts comes back here; the loop takes the next one.
    if (m_starting)
        return;
    m_starting = true;
    while (m_operations.empty() && !m_queued.empty()) {
        Entry entry = std::move(m_queued.front());
        m_queued.pop_front();
        // Each operation starts with no error and a fresh command on the channel.
        m_error = {};
        m_command.BeginCommand();
        // A connection the server has closed takes no more commands.
        if (entry.needsConnection && !IsConnected()) {
            // It ends without OperationStarted; ended re-enters startNext, which returns at once
            // because of m_starting, and the loop goes on.
            m_error = {FtpError::NotConnected, {}};
            ended(entry.id, CommandState::Failed);
            continue;
        }
        FtpOperation& started = *entry.operation;
        emit OperationStarted(entry.id);
        m_operations.push_back(std::move(entry));
        started.Start();
    }
    m_starting = false;
}

void FtpSession::retire(std::size_t from)
{
    // An operation may still be inside one of its own calls: it is deleted from the event loop.
    if (m_operations.size() > from && m_ended.empty())
        QMetaObject::invokeMethod(this, &FtpSession::clearEnded, Qt::QueuedConnection);
    while (m_operations.size() > from) {
        // A question from a retired operation cannot be answered any more.
        if (m_asking == m_operations.back().operation.get())
            m_asking = nullptr;
        m_ended.push_back(std::move(m_operations.back().operation));
        m_operations.pop_back();
    }
}

void FtpSession::clearEnded()
{
    m_ended.clear();
}

void FtpSession::ended(FtpOperationId id, CommandState outcome)
{
    m_command.EndCommand(outcome);
    common::Status status;
    if (outcome == CommandState::Cancelled)
        status = common::Error{FtpError::Cancelled, {}};
    else if (outcome != CommandState::Succeeded)
        status = m_error.code != 0 ? m_error : common::Error{FtpError::Failed, m_command.LastCommand()};
    // Reported once its local files are written and closed: whoever hears of the end finds them.
    m_data.AfterLocalWork([this, id, status] { emit OperationEnded(id, status); });
    startNext();
}

void FtpSession::stopAll(CommandState outcome, const common::Error& why)
{
    if (m_operations.empty())
        return;
    // Only the bottom operation carries the id the window knows.
    const FtpOperationId id = m_operations.front().id;
    // Whatever the server still answers to the stopped commands is for nobody now.
    m_command.DiscardOwedReplies();
    // Pointers are taken top first. After retire(0) the objects live on in m_ended until the event
    // loop clears it, so Abandoned can still be called on them.
    std::vector<FtpOperation*> stopped;
    for (auto it = m_operations.rbegin(); it != m_operations.rend(); ++it)
        stopped.push_back(it->operation.get());
    retire(0);
    m_data.CloseWinsock2();
    // Deepest first: a file is closed before its batch says the batch was stopped.
    for (FtpOperation* operation : stopped)
        operation->Abandoned(outcome);
    // The stop reason is set after Abandoned, so it overrides anything the abandoned operations
    // set.
    m_error = why;
    ended(id, outcome);
}

void FtpSession::Send(const FtpOperation& operation, const QString& line)
{
    // An operation ended by the user or a hang-up sends nothing more.
    if (!IsRunning(operation))
        return;
    if (!IsConnected()) {
        stopAll(CommandState::Failed, {FtpError::ConnectionLost, {}});
        return;
    }
    // A line break in a name would end the command there and make the rest one of its own.
    if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r'))) {
        emit Logged({FtpLogKind::RefusedLineBreak, FtpDirection::Down, 0, line.simplified(), {}, 0, 0});
        // An operation that can stop by itself ends alone; otherwise everything stops.
        if (!(top() && top()->Stop()))
            stopAll(CommandState::Failed, {FtpError::UnsafeName, line.simplified()});
        return;
    }
    m_command.SendRaw(line);
}

void FtpSession::Finish(const FtpOperation& operation, CommandState outcome)
{
    const auto found = std::find_if(m_operations.begin(), m_operations.end(),
                                    [&](const Entry& entry) { return entry.operation.get() == &operation; });
    if (found == m_operations.end())
        return;
    const FtpOperationId id = found->id;
    const std::size_t index = std::size_t(found - m_operations.begin());
    // This removes the finished operation and everything above it. Example: with the stack [batch,
    // file], a finishing file has index 1, leaving [batch], which then gets SubOperationDone.
    retire(index);
    if (index > 0)
        m_operations.back().operation->SubOperationDone(outcome);
    else
        ended(id, outcome);
}

void FtpSession::Push(const FtpOperation& parent, std::unique_ptr<FtpOperation> sub)
{
    // Only the operation on top may push, so the stack keeps a single chain.
    if (top() != &parent)
        return;
    FtpOperation& started = *sub;
    // Sub-operations get id 0; the window only hears about the bottom operation.
    m_operations.push_back({std::move(sub), 0, true});
    // The sub-operation starts at once, before Push returns to the parent.
    started.Start();
}

void FtpSession::AskNewName(const FtpOperation& operation, const QString& oldName)
{
    m_asking = &operation;
    // The question carries the bottom id, the command the window started, whichever sub-operation
    // asks.
    emit NewNameNeeded(Running(), oldName);
}

void FtpSession::AskFullTransfer(const FtpOperation& operation, FtpDirection direction, const QString& name)
{
    m_asking = &operation;
    emit FullTransferNeeded(Running(), direction, name);
}

FtpOperation* FtpSession::takeAsking()
{
    FtpOperation* asking = const_cast<FtpOperation*>(m_asking);
    // Cleared before the answer is passed on, so a second answer reaches nobody.
    m_asking = nullptr;
    // The time spent on the question is not the server's.
    if (asking)
        m_command.Touch();
    return asking;
}

void FtpSession::AnswerNewName(const QString& answer)
{
    if (FtpOperation* asking = takeAsking())
        asking->Answered(answer);
}

void FtpSession::AnswerFullTransfer(bool fromStart)
{
    if (FtpOperation* asking = takeAsking())
        asking->Decided(fromStart);
}

void FtpSession::reply(const FtpReply& reply)
{
    if (reply.IsError())
        m_error = {reply.code, reply.text.trimmed()};
    if (FtpOperation* operation = top())
        operation->Reply(reply);
}

// The server hung up or the connection broke: the operations in flight have failed. A secure
// connection that could not be set up says why.
void FtpSession::controlBroken()
{
    const int number = m_command.SocketError();
    // Socket errors in this range are TLS setup failures and are reported with their text.
    if (number >= WinsockError::TlsUnavailable && number <= WinsockError::CertificateMismatch) {
        stopAll(CommandState::Failed, {FtpError::SecureConnection, m_command.SocketErrorText()});
        return;
    }
    stopAll(CommandState::Failed, {FtpError::ConnectionLost, m_params.Host});
}

void FtpSession::AnswerCertificate(bool accept)
{
    // The time spent on the question is not the server's.
    m_command.Touch();
    m_command.Winsock1().AnswerCertificate(accept);
}

// The data connection broke or its file failed: the transfer ends as failed, or everything
// when the operation on top has no transfer to end.
void FtpSession::dataFailed()
{
    if (FtpOperation* operation = top(); operation && operation->Stop())
        return;
    stopAll(CommandState::Failed, {FtpError::ConnectionLost, m_params.Host});
}

QString FtpSession::WaitingFor() const
{
    const QString& last = m_command.LastCommand();
    // Example: "RETR file.txt" gives "RETR"; before any command, the wait is for the connection.
    return last.isEmpty() ? QStringLiteral("CONNECT") : last.section(QLatin1Char(' '), 0, 0);
}

void FtpSession::ConnectionLost()
{
    stopAll(CommandState::Failed, {FtpError::ConnectionLost, m_params.Host});
}

// The command given up on has failed: a transfer ends and its batch goes on, anything else ends
// with all it belongs to.
void FtpSession::ClearPending()
{
    m_command.BeginCommand();
    m_command.EndCommand(CommandState::Succeeded);
}

void FtpSession::CloseIdleData()
{
    // The data connection is closed only when no operation runs.
    if (Running() == 0)
        m_data.CloseWinsock2();
}

void FtpSession::GiveUp()
{
    if (!IsPending() || m_operations.empty())
        return;
    // If the top operation stops itself, this is the error its failure reports.
    m_error = {FtpError::GivenUp, m_command.LastCommand()};
    // What goes on after the stop (the next file of a batch) gets its own waiting time.
    m_command.Touch();
    if (top()->Stop())
        return;
    stopAll(CommandState::Failed, {FtpError::GivenUp, m_command.LastCommand()});
}

void FtpSession::Cancel()
{
    stopAll(CommandState::Cancelled, {FtpError::Cancelled, {}});
}

FtpOperationId FtpSession::LogOn(const FtpConnectionParams& params)
{
    m_params = params;
    // Log-on is queued without needsConnection because it opens the connection itself.
    return start(std::make_unique<FtpLogOnOperation>(host()), false);
}

void FtpSession::LoggedOn(const QString& startFolder)
{
    m_startFolder = startFolder;
    m_currentFolder = startFolder;
}

void FtpSession::ResetConnection()
{
    m_data.CloseWinsock2();
    m_command.Reset();
    m_currentFolder.clear();
    m_startFolder.clear();
    m_cache.Clear();
    m_features = {};
}

void FtpSession::Disconnect()
{
    // The queue is taken before stopAll so that its ended call starts none of the waiting
    // operations; each one gets its own queued NotConnected.
    std::deque<Entry> waiting = std::exchange(m_queued, {});
    stopAll(CommandState::Failed, {FtpError::NotConnected, {}});
    for (const Entry& entry : waiting) {
        const FtpOperationId id = entry.id;
        QMetaObject::invokeMethod(this, [this, id] { emit OperationEnded(id, common::Error{FtpError::NotConnected, {}}); },
                                  Qt::QueuedConnection);
    }
    m_data.CloseWinsock2();
    m_command.QuitControl();
    m_command.EndCommand(CommandState::Failed);
    ResetConnection();
}

void FtpSession::EnterClosing()
{
    Disconnect();
    // After this, start ends every new operation at once.
    m_command.EnterClosing();
}

FtpOperationId FtpSession::AbortCommand()
{
    if (!IsConnected())
        return endAtOnce({FtpError::NotConnected, {}});
    // The stack is empty after the cancel, so the ABOR runs right away instead of waiting in the
    // queue.
    Cancel();
    return start(std::make_unique<FtpCommandOperation>(host(), QStringLiteral("ABOR")));
}

FtpOperationId FtpSession::RunCommand(const QString& line)
{
    return start(std::make_unique<FtpCommandOperation>(host(), line));
}

FtpOperationId FtpSession::SendKeepAlive()
{
    return RunCommand(QStringLiteral("NOOP"));
}

FtpOperationId FtpSession::MakeFolder(const QString& name)
{
    return RunCommand(QStringLiteral("MKD ") + mFTPMain::StripTrailingSlash(name));
}

FtpOperationId FtpSession::RenameItem(const QString& name)
{
    return start(std::make_unique<FtpRenameOperation>(host(), name));
}

FtpOperationId FtpSession::DeleteItems(const QList<int>& selected)
{
    // Deletion works from the cached listing of the current folder; without one, the operation
    // fails with that folder as detail.
    const cFTPList* shown = m_cache.Find(m_currentFolder);
    if (!shown)
        return endAtOnce({FtpError::Failed, m_currentFolder});
    return start(std::make_unique<FtpDeleteTreeOperation>(host(), *shown, selected));
}

FtpOperationId FtpSession::ListFolder(const QString& folder)
{
    QString key = folder;
    if (!key.endsWith(QLatin1Char('/')))
        key += QLatin1Char('/');
    // Before the log-on there is nothing to list; a listing fetched once is kept.
    if (!TreeReady() || m_cache.Find(key)) {
        const FtpOperationId id = ++m_lastId;
        // The listing is taken as done with success, queued so that the id is returned first.
        QMetaObject::invokeMethod(this, [this, id] { emit OperationEnded(id, {}); }, Qt::QueuedConnection);
        return id;
    }
    return start(std::make_unique<FtpListOperation>(host(), key));
}

FtpOperationId FtpSession::ChangeFolder(const QString& folder)
{
    return start(std::make_unique<FtpCwdOperation>(host(), folder));
}

FtpOperationId FtpSession::DownloadBatch(const QString& localFolder, const QStringList& batch, bool resume)
{
    return start(std::make_unique<FtpBatchOperation>(host(), FtpDirection::Down, localFolder, batch, resume));
}

FtpOperationId FtpSession::UploadBatch(const QString& localFolder, const QStringList& batch, bool resume)
{
    return start(std::make_unique<FtpBatchOperation>(host(), FtpDirection::Up, localFolder, batch, resume));
}

FtpOperationId FtpSession::DownloadTransferList(const QString& targetFolder, const QStringList& lines, bool resume)
{
    return start(std::make_unique<FtpDownloadTreeOperation>(host(), targetFolder, lines, resume));
}

FtpOperationId FtpSession::UploadLocalPaths(const QStringList& paths, bool resume)
{
    return start(std::make_unique<FtpUploadTreeOperation>(host(), paths, resume));
}
