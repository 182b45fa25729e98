#include "ftp/engine/FtpSession.h"

#include "common/boxara/Boxara.h"
#include "ftp/engine/FtpCommandOperation.h"
#include "ftp/engine/FtpCwdOperation.h"
#include "ftp/engine/FtpDeleteTreeOperation.h"
#include "ftp/engine/FtpListOperation.h"
#include "ftp/engine/FtpLogOnOperation.h"
#include "ftp/engine/FtpRenameOperation.h"
#include "ftp/engine/FtpSettings.h"
#include "ftp/engine/FtpTransferOperation.h"
#include "ftp/engine/mFTPMain.h"
#include "platform/core/DoEvents.h"
#include "platform/prompt/Prompt.h"

#include <algorithm>

using platform::WinsockControl;

FtpSession::FtpSession(FtpEngineHost& host, FtpWaiter& waiter, QObject* parent)
    : QObject(parent)
    , m_host(host)
    , m_waiter(waiter)
    , m_command(host)
    , m_data(host)
    , m_cache(*this, host)
    , m_transfers(*this, m_data, host)
{
    connect(&m_command, &FtpControlChannel::Replied, this, &FtpSession::reply);
    connect(&m_command, &FtpControlChannel::Broken, this, &FtpSession::controlBroken);
    connect(&m_data, &FtpDataChannel::Closed, this, [this] {
        if (FtpOperation* operation = top())
            operation->DataClosed();
    });
    connect(&m_data, &FtpDataChannel::Connected, this, [this] {
        if (FtpOperation* operation = top())
            operation->DataConnected();
    });
    connect(&m_data, &FtpDataChannel::Failed, this, [this] { StopTransfer(CommandState::Failed); });
    connect(&m_data, &FtpDataChannel::Activity, &m_command, &FtpControlChannel::Touch);
    connect(&m_data, &FtpDataChannel::Log, &m_command, &FtpControlChannel::LogLine);
}

FtpSession::~FtpSession() = default;

bool FtpSession::IsBusy() const
{
    return const_cast<FtpDataChannel&>(m_data).Winsock2().State() != WinsockControl::sckClosed
        || m_command.State() == CommandState::Pending;
}

QString FtpSession::LogOnFailedText() const
{
    return QStringLiteral("Log on failed to '%1'.\r\nLast command was '%2'.\r\nTry again ? \r\n")
        .arg(ftpSettings().Host, mFTPMain::MaskPassword(m_command.LastCommand()));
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

void FtpSession::retire(std::size_t from)
{
    // An operation may still be inside one of its own calls (a question lets events run).
    while (m_operations.size() > from) {
        m_ended.push_back(std::move(m_operations.back().operation));
        m_operations.pop_back();
    }
}

void FtpSession::abortAll(CommandState outcome)
{
    retire(0);
    m_command.EndCommand(outcome);
}

void FtpSession::tearDown(CommandState outcome)
{
    retire(0);
    m_data.CloseWinsock2();
    m_command.EndCommand(outcome);
}

bool FtpSession::run(std::unique_ptr<FtpOperation> operation, bool needsConnection)
{
    if (m_command.State() == CommandState::Closing) {
        m_host.UnloadWindow();
        return false;
    }
    m_command.BeginCommand();
    // A connection the server has closed takes no more commands.
    if (needsConnection && !IsConnected()) {
        m_command.EndCommand(CommandState::Failed);
        return false;
    }
    const std::size_t depth = m_operations.size();
    FtpOperation& started = *operation;
    m_operations.push_back({std::move(operation), false});
    started.Start();
    const bool result = waitForEnd();
    // The wait may have ended without it (the window closing, a command run meanwhile): it
    // must not take the replies of the next one.
    retire(depth);
    return result;
}

void FtpSession::Send(const FtpOperation& operation, const QString& line)
{
    // An operation ended by the user or a hang-up sends nothing more.
    if (!IsRunning(operation))
        return;
    if (!IsConnected()) {
        abortAll(CommandState::Failed);
        return;
    }
    // A line break in a name would end the command there and make the rest one of its own.
    if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r'))) {
        LogLine(FtpLogColour::Red, QStringLiteral("Refused to send '%1': a name holds a line break.").arg(line.simplified()));
        tearDown(CommandState::Failed);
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
    const bool sub = found->sub;
    const std::size_t index = std::size_t(found - m_operations.begin());
    retire(index);
    if (sub && !m_operations.empty())
        m_operations.back().operation->SubOperationDone(outcome);
    else
        m_command.EndCommand(outcome);
}

void FtpSession::Push(const FtpOperation& parent, std::unique_ptr<FtpOperation> sub)
{
    if (top() != &parent)
        return;
    FtpOperation& started = *sub;
    m_operations.push_back({std::move(sub), true});
    started.Start();
}

void FtpSession::reply(const FtpReply& reply)
{
    if (FtpOperation* operation = top())
        operation->Reply(reply);
}

// The server hung up or the connection broke: the operations in flight have failed.
void FtpSession::controlBroken()
{
    if (m_command.State() != CommandState::Pending)
        return;
    tearDown(CommandState::Failed);
}

bool FtpSession::waitForEnd()
{
    ++m_waits;
    m_waiter.WaitForEnd(*this);
    if (--m_waits == 0)
        m_ended.clear();
    if (m_command.State() == CommandState::Closing) {
        m_host.UnloadWindow();
        return false;
    }
    m_host.ShowStatus(QString(), 2);
    platform::DoEvents();
    return m_command.State() == CommandState::Succeeded;
}

QString FtpSession::WaitingFor() const
{
    const QString& last = m_command.LastCommand();
    return last.isEmpty() ? QStringLiteral("CONNECT") : last.section(QLatin1Char(' '), 0, 0);
}

void FtpSession::ConnectionLost()
{
    abortAll(CommandState::Failed);
}

// The command given up on has failed (a transfer the user stopped is cancelled). The answer
// may have come while the question was open.
void FtpSession::GiveUp()
{
    if (m_command.State() != CommandState::Pending)
        return;
    tearDown(top() ? top()->GivenUpOutcome() : CommandState::Failed);
}

void FtpSession::StopTransfer(CommandState outcome)
{
    if (FtpOperation* operation = top(); operation && operation->Stop(outcome))
        return;
    tearDown(outcome);
}

void FtpSession::FailCommand()
{
    m_command.BeginCommand();
    m_command.EndCommand(CommandState::Failed);
}

bool FtpSession::LogOn()
{
    return run(std::make_unique<FtpLogOnOperation>(*this), false);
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
}

void FtpSession::Disconnect()
{
    abortAll(CommandState::Failed);
    m_data.CloseWinsock2();
    m_command.QuitControl();
    m_command.EndCommand(CommandState::Failed);
    ResetConnection();
}

bool FtpSession::AbortCommand()
{
    if (!IsConnected())
        return false;
    abortAll(CommandState::Cancelled);
    return RunCommand(QStringLiteral("ABOR"));
}

bool FtpSession::RunCommand(const QString& line)
{
    return run(std::make_unique<FtpCommandOperation>(*this, line));
}

bool FtpSession::Transfer(TransferKind kind, const QString& command)
{
    return run(std::make_unique<FtpTransferOperation>(*this, kind, command));
}

bool FtpSession::FetchListing(const QString& key)
{
    return run(std::make_unique<FtpListOperation>(*this, key));
}

bool FtpSession::ChangeFolder(const QString& folder)
{
    return run(std::make_unique<FtpCwdOperation>(*this, folder));
}

bool FtpSession::SendKeepAlive()
{
    if (IsBusy() || !IsConnected())
        return false;
    return RunCommand(QStringLiteral("NOOP"));
}

bool FtpSession::MakeFolder()
{
    m_host.ShowStatus(QStringLiteral("Making dir..."), 1);
    if (!IsConnected())
        return false;
    const QString name = platform::InputBox(QStringLiteral("New folder:"), QStringLiteral("Make folder on the server")).value_or(QString());
    if (name.isEmpty())
        return false;
    RunCommand(QStringLiteral("MKD ") + mFTPMain::StripTrailingSlash(name));
    return true;
}

QString FtpSession::AskNewName(const QString& oldName)
{
    const QString answer = platform::InputBox(QStringLiteral("Type new name:"), QStringLiteral("Rename"), oldName).value_or(QString());
    const QString name = mFTPMain::StripTrailingSlash(answer);
    if (name == mFTPMain::StripTrailingSlash(oldName) || !isListedHere(name))
        return answer;
    // Most servers replace an existing entry on RNTO without a word.
    const QString text = QStringLiteral("'%1' already exists.\r\nReplace it ?").arg(name);
    if (Boxara::instance().Show(text, QStringLiteral("Rename"), QStringLiteral("&Yes"), QStringLiteral("&No")) != 0)
        return {};
    return answer;
}

bool FtpSession::isListedHere(const QString& name) const
{
    const cFTPList* shown = m_cache.Find(m_currentFolder);
    for (int i = 0; shown && i < shown->FileNumb(); ++i) {
        if (shown->FileName(i) == name)
            return true;
    }
    return false;
}

bool FtpSession::RenameItem(const QString& name)
{
    m_host.ShowStatus(QStringLiteral("Renaming..."), 1);
    if (!IsConnected() || name.isEmpty())
        return false;
    return run(std::make_unique<FtpRenameOperation>(*this, name));
}

bool FtpSession::DeleteItems(const QList<int>& selected)
{
    m_host.ShowStatus(QStringLiteral("Deleting dir/file..."), 1);
    const QString text = QStringLiteral("Delete selected %1 files and folders ? ").arg(selected.size());
    if (Boxara::instance().Show(text, QStringLiteral("Deleting..."), QStringLiteral("&Yes"), QStringLiteral("&No")) != 0)
        return false;
    const cFTPList* shown = m_cache.Find(m_currentFolder);
    if (!shown)
        return false;
    return run(std::make_unique<FtpDeleteTreeOperation>(*this, *shown, selected));
}
