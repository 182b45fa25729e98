#include "ftp/engine/FtpTransferOperation.h"

#include "ftp/engine/FtpCommandOperation.h"
#include "ftp/engine/FtpControlChannel.h"
#include "ftp/engine/FtpDataChannel.h"
#include "ftp/engine/FtpOperationHost.h"
#include "ftp/engine/FtpConnectionParams.h"
#include "ftp/engine/mFTPMain.h"

FtpTransferOperation::FtpTransferOperation(FtpOperationHost& session, TransferKind kind, const QString& command,
                                           qint64 restartAt, std::function<void()> restRefused)
    : FtpOperation(session)
    , m_kind(kind)
    , m_command(command)
    , m_restartAt(restartAt)
    , m_restRefused(std::move(restRefused))
{
}

void FtpTransferOperation::Start()
{
    FtpDataChannel& data = m_session.Data();
    data.SetKind(m_kind);
    // Taken now: with TLS 1.3 the control connection's session arrives after its handshake.
    if (data.IsProtected())
        data.SetTls(m_session.Command().DataTls());
    if (m_session.Params().PassiveMode) {
        m_state = State::Passive;
        send(QStringLiteral("PASV"));
        return;
    }
    // Listen where the server reaches us: the local end of the control connection.
    const QString argument = data.Listen(m_session.Command().Winsock1().LocalIP());
    if (argument.isEmpty()) {
        m_state = State::Done;
        fail(FtpError::NoLocalAddress);
        return;
    }
    m_state = State::Port;
    send(QStringLiteral("PORT ") + argument);
}

bool FtpTransferOperation::isTransferring() const
{
    switch (m_state) {
    case State::Running:
    case State::DataClosed:
    case State::ReplyCame:
        return true;
    default:
        return false;
    }
}

void FtpTransferOperation::Reply(const FtpReply& reply)
{
    if (m_state == State::Restarting) {
        restartReply(reply);
        return;
    }
    if (!isTransferring()) {
        preparingReply(reply);
        return;
    }
    if (reply.code == 125 || reply.code == 150)
        m_session.Data().TransferStart(reply.text);
    else if (!reply.IsPreliminary())
        finalReply(reply.code);
}

void FtpTransferOperation::preparingReply(const FtpReply& reply)
{
    // A refused PASV or PORT leaves no data connection waiting (end closes it).
    if (reply.IsError()) {
        end(CommandState::Failed);
        return;
    }
    if (m_state == State::Passive && reply.code == 227)
        passiveReply(reply);
    else if (m_state == State::Port && FtpCommandOperation::OutcomeOf(reply) == CommandState::Succeeded)
        sendCommand();
}

void FtpTransferOperation::passiveReply(const FtpReply& reply)
{
    const mFTPMain::PassiveAddress address = mFTPMain::ParsePassiveReply(reply.text);
    // An address we cannot read leaves nothing to wait for.
    if (!address.valid) {
        end(CommandState::Failed);
        return;
    }
    m_state = State::Connecting;
    m_session.Data().ConnectTo(address.host, address.port);
}

void FtpTransferOperation::DataConnected()
{
    if (m_state == State::Connecting)
        sendCommand();
}

void FtpTransferOperation::sendCommand()
{
    // REST goes last before the command it is for: nothing may come between them.
    if (m_restartAt > 0) {
        m_state = State::Restarting;
        send(QStringLiteral("REST %1").arg(m_restartAt));
        return;
    }
    m_state = State::Running;
    send(m_command);
}

void FtpTransferOperation::restartReply(const FtpReply& reply)
{
    if (!reply.IsFinal() || reply.IsPreliminary())
        return;
    if (reply.code == 350) {
        m_state = State::Running;
        send(m_command);
        return;
    }
    // Any other answer: the server would send or take the whole file, which must not land at
    // the offset. Nothing moved yet.
    if (m_restRefused)
        m_restRefused();
    end(CommandState::Failed);
}

void FtpTransferOperation::DataClosed()
{
    if (m_state == State::Running)
        m_state = State::DataClosed;
    else if (m_state == State::ReplyCame)
        end(CommandState::Succeeded);
}

void FtpTransferOperation::finalReply(int code)
{
    if (code >= 400)
        end(CommandState::Failed);
    else if (m_state == State::DataClosed)
        end(CommandState::Succeeded);
    else
        m_state = State::ReplyCame;
}

bool FtpTransferOperation::Stop()
{
    // Whatever the server still sends for this transfer is for nobody now.
    m_session.Command().DiscardOwedReplies();
    end(CommandState::Failed);
    return true;
}

void FtpTransferOperation::end(CommandState outcome)
{
    m_state = State::Done;
    // A failed transfer's data connection is of no further use.
    if (outcome != CommandState::Succeeded)
        m_session.Data().CloseWinsock2();
    finish(outcome);
}
