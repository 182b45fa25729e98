/*
 * Drives the FTP control connection synchronously. send marks a command Pending and writes the
 * line, and WaitForReply pumps events until an EndCommand sets Succeeded, Failed or Cancelled.
 * That EndCommand comes from dataArrival feeding complete lines through HandleReply. Replies 125
 * and 150 start the data side, replies during an active transfer go to the transfer tracker, and
 * all other replies decide a plain command by their code and by the verb last sent. The Closing
 * state overrides all of this: every begin, end, send or wait step then unloads the host window
 * instead. LogOn chains the steps into connect, USER, PASS, SYST, CWD and PWD.
 */
#include "ftp/engine/FtpCommandEngine.h"

#include "common/boxara/Boxara.h"
#include "ftp/engine/FtpDataEngine.h"
#include "ftp/engine/FtpSettings.h"
#include "ftp/engine/mFTPMain.h"
#include "platform/core/DoEvents.h"

#include <QStringDecoder>

#include <cmath>
#include <utility>

using platform::WinsockControl;

FtpCommandEngine::FtpCommandEngine(FtpEngineHost& host, QObject* parent)
    : QObject(parent)
    , m_host(host)
{
    m_clock.start();
    connect(&m_winsock1, &WinsockControl::OnDataArrival, this, &FtpCommandEngine::dataArrival);
    connect(&m_winsock1, &WinsockControl::OnError, this, &FtpCommandEngine::socketError);
    connect(&m_winsock1, &WinsockControl::OnClose, this, &FtpCommandEngine::controlClosed);
    connect(&m_winsock1, &WinsockControl::OnConnect, this, [this] {
        LogLine(FtpLogColour::Magenta, QStringLiteral("Connected to %1:%2")
                                           .arg(m_winsock1.RemoteHostIP()).arg(m_winsock1.RemotePort()));
    });
}

void FtpCommandEngine::BeginCommand(TransferKind kind)
{
    // During Closing no command starts; the host window is unloaded instead, and the state stays
    // Closing.
    if (m_state == CommandState::Closing) {
        m_host.UnloadWindow();
        return;
    }
    m_kind = kind;
    m_state = CommandState::Pending;
    // Touch is also what askToWait uses to restart waiting, so each command starts with a fresh
    // waiting time.
    Touch();
}

void FtpCommandEngine::EndCommand(CommandState state)
{
    if (m_state == CommandState::Closing) {
        m_host.UnloadWindow();
        return;
    }
    // Status slot 2 is cleared and the transfer tracker reset, whatever the outcome.
    m_host.ShowStatus(QString(), 2);
    m_state = state;
    m_transfer.Reset();
}

void FtpCommandEngine::EnterClosing()
{
    // Forgetting the last command and verb keeps a late reply, such as 350 or 257, from being read
    // as an answer to that command.
    m_lastCommand.clear();
    m_verb = FtpVerb::Other;
    m_state = CommandState::Closing;
}

namespace {

FtpVerb verbOf(const QString& line)
{
    static const std::pair<QLatin1StringView, FtpVerb> verbs[] = {
        {QLatin1StringView("PWD"), FtpVerb::Pwd},
        {QLatin1StringView("PASV"), FtpVerb::Pasv},
        {QLatin1StringView("RNFR"), FtpVerb::Rnfr},
        {QLatin1StringView("ABOR"), FtpVerb::Abor},
    };
    // The verb is the text before the first space. With no space, indexOf gives -1 and left takes
    // the whole line, e.g. "PWD". The match is case-sensitive.
    const QStringView verb = QStringView(line).left(line.indexOf(QLatin1Char(' ')));
    for (const auto& [name, value] : verbs) {
        if (verb == name)
            return value;
    }
    return FtpVerb::Other;
}

} // namespace

void FtpCommandEngine::SendRaw(const QString& line)
{
    m_lastCommand = line;
    m_verb = verbOf(line);
    LogLine(FtpLogColour::Blue, line);
    // Each line goes out as UTF-8 with CRLF appended; the logged copy lacks the CRLF, which
    // LogLine adds.
    m_winsock1.SendData((line + QLatin1String("\r\n")).toUtf8());
}

bool FtpCommandEngine::SendCommand(TransferKind kind, const QString& line)
{
    return send(kind, line, false);
}

bool FtpCommandEngine::SendTransfer(TransferKind kind, const QString& line)
{
    return send(kind, line, true);
}

bool FtpCommandEngine::send(TransferKind kind, const QString& line, bool transfer)
{
    if (m_state == CommandState::Closing) {
        m_host.UnloadWindow();
        return false;
    }
    BeginCommand(kind);
    // A connection the server has closed takes no more commands.
    if (!IsConnected()) {
        EndCommand(CommandState::Failed);
        return false;
    }
    // The tracker starts before the line goes out, so a 125, 150 or closing reply finds it active.
    if (transfer)
        m_transfer.Start();
    SendRaw(line);
    return WaitForReply(line);
}

void FtpCommandEngine::DataClosed()
{
    if (m_transfer.DataConnectionClosed())
        endTransfer();
}

void FtpCommandEngine::DataConnected()
{
    // A PASV command ends when the data connection opens, not on its 227 reply, which only passes
    // the address on.
    if (m_state == CommandState::Pending && m_verb == FtpVerb::Pasv)
        EndCommand(CommandState::Succeeded);
}

void FtpCommandEngine::StopTransfer(CommandState outcome)
{
    // With no transfer running, this only closes the data socket and ends the command with the
    // given outcome.
    if (!m_transfer.IsActive()) {
        if (m_data)
            m_data->CloseWinsock2();
        EndCommand(outcome);
        return;
    }
    // Stop reports whether the transfer is already complete; if not, DataClosed or the final reply
    // calls endTransfer later.
    const bool finished = m_transfer.Stop(outcome);
    if (m_data)
        m_data->CloseWinsock2();
    if (finished)
        endTransfer();
}

void FtpCommandEngine::endTransfer()
{
    const CommandState outcome = m_transfer.Outcome();
    // A failed transfer's data connection is of no further use.
    if (outcome != CommandState::Succeeded && m_data)
        m_data->CloseWinsock2();
    EndCommand(outcome);
}

bool FtpCommandEngine::WaitForReply(const QString& line)
{
    // Only the verb is shown in the waiting status, e.g. "RETR: 12 seconds", so arguments such as
    // passwords stay out of it.
    const QString verb = line.section(QLatin1Char(' '), 0, 0);
    m_host.DisableGoUp();
    int shown = 0;
    bool result = false;
    // The loop body is empty; waitStep does all the work and reports back through shown and
    // result.
    while (waitStep(verb, shown, result)) {
    }
    // While closing, a failed wait returns at once, without clearing the status or pumping events.
    if (m_state == CommandState::Closing && !result)
        return false;
    m_host.ShowStatus(QString(), 2);
    platform::DoEvents();
    return result;
}

// One turn of the wait loop; false once the result is known.
bool FtpCommandEngine::waitStep(const QString& verb, int& shown, bool& result)
{
    // Success is checked before sleeping, so a reply that has already arrived ends the wait at
    // once.
    if (m_state == CommandState::Succeeded) {
        result = true;
        return false;
    }
    // Waits up to 10 ms for events, during which replies and socket signals may change m_state.
    platform::WaitForEvents(10);
    if (m_state == CommandState::Cancelled || m_state == CommandState::Failed)
        return false;
    if (m_state == CommandState::Closing) {
        m_host.UnloadWindow();
        return false;
    }
    // A socket that is no longer resolving, connecting or connected fails the command in flight.
    if (!controlAlive()) {
        EndCommand(CommandState::Failed);
        return false;
    }
    // Transfers too: a download that receives nothing for the waiting time asks as well.
    if (Now() - m_lastActivity > ftpSettings().WaitTime && !askToWait())
        return false;
    // The seconds are rounded, e.g. 4.6 seconds of silence shows 5, and the status changes only
    // when the shown number does.
    const int seconds = int(std::lround(Now() - m_lastActivity));
    if (seconds != shown) {
        m_host.ShowStatus(QStringLiteral("%1: %2 seconds").arg(verb).arg(seconds), 2);
        shown = seconds;
    }
    return true;
}

bool FtpCommandEngine::askToWait()
{
    const QString text = QStringLiteral("Wait too long (%1 seconds) !\r\n"
                                        "If your FTP command does not work, switch passive mode !\r\n"
                                        "Do you want to wait the server response ?\r\n")
                             .arg(ftpSettings().WaitTime);
    const int answer = Boxara::instance().Show(text, QStringLiteral("Duopane"), QStringLiteral("&Yes"), QStringLiteral("&No"));
    // Answer 0 is the first button, "&Yes"; waiting then restarts from now.
    if (answer == 0) {
        Touch();
        return true;
    }
    // "&No" or a closed box: the command given up on has failed (a transfer the user stopped is
    // cancelled); left pending it would keep the window busy for good.
    const bool stopping = m_transfer.Current() == FtpTransferOperation::State::Stopping;
    // The data socket is closed only when a transfer was running.
    if (m_transfer.IsActive() && m_data)
        m_data->CloseWinsock2();
    EndCommand(stopping ? CommandState::Cancelled : CommandState::Failed);
    return false;
}

bool FtpCommandEngine::controlAlive() const
{
    // Resolving, resolved, connecting and connected count as alive; every other socket state does
    // not.
    switch (m_winsock1.State()) {
    case WinsockControl::sckResolvingHost:
    case WinsockControl::sckHostResolved:
    case WinsockControl::sckConnecting:
    case WinsockControl::sckConnected:
        return true;
    default:
        return false;
    }
}

// The server hung up: what it sent before is still read, then the command in flight has failed.
void FtpCommandEngine::controlClosed()
{
    // Bytes received before the close are processed first, so a final reply sent just before
    // hanging up still decides the command.
    dataArrival();
    if (m_state == CommandState::Pending)
        EndCommand(CommandState::Failed);
}

void FtpCommandEngine::dataArrival()
{
    const QByteArray bytes = m_winsock1.GetData();
    // The reader cuts the stream into lines and keeps a partial line for the next arrival;
    // complete lines are handled in order.
    m_reader.feed(bytes, [this](const QByteArray& line) {
        // Servers speak UTF-8 or plain ASCII; invalid bytes become replacement characters.
        HandleReply(QString::fromUtf8(line));
    });
}

void FtpCommandEngine::HandleReply(const QString& line)
{
    const FtpReply reply = FtpReply::FromLine(line);
    // Only final replies are kept as the last reply and code; LogOn reads m_lastReplyCode right
    // after USER.
    if (reply.IsFinal()) {
        m_lastReply = line;
        m_lastReplyCode = reply.code;
    }
    // 332 and error replies are logged in red, all others in black.
    LogLine(reply.code == 332 || reply.IsError() ? FtpLogColour::Red : FtpLogColour::Black, line);
    if (!reply.IsFinal())
        return;
    // 125 and 150 go to the data side as the start of a transfer and never end the command
    // themselves.
    if (reply.code == 125 || reply.code == 150) {
        if (m_data)
            m_data->TransferStart(line);
    } else if (m_transfer.IsActive()) {
        // During a transfer the tracker decides, and endTransfer runs once the tracker reports the
        // transfer finished.
        if (!reply.IsPreliminary() && m_transfer.FinalReply(reply.code))
            endTransfer();
    } else {
        handleFinalReply(reply);
    }
}

// What a final reply means for a command that moves no data.
void FtpCommandEngine::handleFinalReply(const FtpReply& reply)
{
    // Codes listed as success end the command; unlisted codes that are not errors leave it
    // pending, so the wait goes on for another reply.
    switch (reply.code) {
    case 200: case 202: case 215: case 220: case 221: case 230: case 250: case 331:
        EndCommand(CommandState::Succeeded);
        break;
    case 225: case 226:
        // 225 and 226 end only an ABOR here; during a transfer they reach the tracker above
        // instead.
        if (m_verb == FtpVerb::Abor)
            EndCommand(CommandState::Succeeded);
        break;
    case 227:
        // 227 carries the passive address; the command ends later, in DataConnected.
        if (m_data)
            m_data->PassiveReply(reply.text);
        break;
    case 257:
        if (m_verb == FtpVerb::Pwd)
            readPwd(reply.text);
        EndCommand(CommandState::Succeeded);
        break;
    // 332 (account needed) fails the command.
    case 332:
        EndCommand(CommandState::Failed);
        break;
    case 350:
        // 350 after RNFR asks for the new name; after any other verb it counts as success.
        if (m_verb == FtpVerb::Rnfr)
            renameQuestion();
        else
            EndCommand(CommandState::Succeeded);
        break;
    default:
        if (reply.IsError())
            EndCommand(CommandState::Failed);
        break;
    }
}

void FtpCommandEngine::readPwd(const QString& line)
{
    // The folder is the text between the first pair of quotes, given a trailing slash unless it is
    // the root, e.g. 257 "/pub" gives "/pub/".
    QString folder = line.section(QLatin1Char('"'), 1, 1);
    if (folder != QLatin1String("/"))
        folder += QLatin1Char('/');
    m_startFolder = folder;
}

void FtpCommandEngine::renameQuestion()
{
    // The old name is the RNFR line after its first five characters, "RNFR ".
    m_oldName = mFTPMain::StripTrailingSlash(m_lastCommand.mid(5));
    const QString answer = AskNewName ? mFTPMain::StripTrailingSlash(AskNewName(m_oldName)) : QString();
    // An empty answer, a missing AskNewName or an unchanged name cancels the rename. Otherwise
    // RNTO goes out raw and the command stays pending for its reply.
    if (!answer.isEmpty() && answer != m_oldName)
        SendRaw(QStringLiteral("RNTO ") + answer);
    else
        EndCommand(CommandState::Cancelled);
}

void FtpCommandEngine::LogLine(FtpLogColour colour, const QString& text)
{
    // Passwords are masked before logging, and each line ends in CRLF unless it already ends in a
    // newline.
    QString shown = mFTPMain::MaskPassword(text);
    if (!shown.endsWith(QLatin1String("\r\n")) && !shown.endsWith(QLatin1Char('\n')))
        shown += QLatin1String("\r\n");
    m_host.AppendLog(colour, shown);
}

void FtpCommandEngine::socketError(int number, const QString& description)
{
    // Any socket error closes the data connection and fails the command in flight.
    LogLine(FtpLogColour::Red, QStringLiteral("%1 : %2").arg(number).arg(description));
    if (m_data)
        m_data->CloseWinsock2();
    EndCommand(CommandState::Failed);
}

bool FtpCommandEngine::LogOn()
{
    const FtpSettings& settings = ftpSettings();
    // BeginCommand marks the connect as pending, so the greeting's 220 can end it.
    BeginCommand(TransferKind::None);
    // Leftover partial lines and any old connection are cleared before connecting.
    m_reader.clear();
    m_winsock1.Close();
    m_winsock1.SetRemoteHost(settings.Host);
    m_winsock1.SetRemotePort(quint16(settings.RemotePort));
    // The greeting is awaited like the reply to a command named CONNECT.
    if (m_winsock1.Connect() != 0 || !WaitForReply(QStringLiteral("CONNECT")))
        return false;
    if (!SendCommand(TransferKind::None, QStringLiteral("USER ") + settings.UserName))
        return false;
    // "230" to USER: logged on without a password.
    if (m_lastReplyCode != 230 && !SendCommand(TransferKind::None, QStringLiteral("PASS ") + settings.Password))
        return false;
    // SYST's result, like CWD's below, is not checked, so a failure there does not stop the
    // log-on.
    SendCommand(TransferKind::Listing, QStringLiteral("SYST"));
    if (!settings.RemoteFolder.isEmpty())
        SendCommand(TransferKind::None, QStringLiteral("CWD ") + mFTPMain::StripTrailingSlash(settings.RemoteFolder));
    // m_startFolder is cleared so that only this log-on's PWD answer can fill it; if it stays
    // empty, the log-on fails.
    m_startFolder.clear();
    if (!SendCommand(TransferKind::None, QStringLiteral("PWD")) || m_startFolder.isEmpty())
        return false;
    m_currentFolder = m_startFolder;
    m_treeReady = true;
    return true;
}

void FtpCommandEngine::QuitControl()
{
    // QUIT goes out only while the socket is not closed, and its reply is not awaited.
    if (m_winsock1.State() != WinsockControl::sckClosed)
        SendRaw(QStringLiteral("QUIT"));
    m_winsock1.Close();
    platform::DoEvents();
}

void FtpCommandEngine::Reset()
{
    // Closes the data connection and then the control connection, then drops all per-connection
    // state so that a later LogOn starts fresh.
    if (m_data)
        m_data->CloseWinsock2();
    if (m_winsock1.State() != WinsockControl::sckClosed)
        QuitControl();
    m_reader.clear();
    m_lastCommand.clear();
    m_verb = FtpVerb::Other;
    m_currentFolder.clear();
    m_startFolder.clear();
    m_treeReady = false;
}
