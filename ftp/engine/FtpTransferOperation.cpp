#include "ftp/engine/FtpTransferOperation.h"

#include "ftp/engine/FtpCommandOperation.h"
#include "ftp/engine/FtpControlChannel.h"
#include "ftp/engine/FtpDataChannel.h"
#include "ftp/engine/FtpFeatures.h"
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
    if (m_session.Params().PassiveMode)
        sendPassive();
    else
        sendPort();
}

namespace {

bool isIpv6(const QString& ip)
{
    return ip.contains(QLatin1Char(':'));
}

} // namespace

// PASV can name IPv4 addresses only.
bool FtpTransferOperation::extendedPassive() const
{
    const FtpFeatures& features = m_session.Features();
    if (features.Refused(QStringLiteral("EPSV")))
        return false;
    return features.Epsv() || isIpv6(m_session.Command().Winsock1().RemoteHostIP());
}

void FtpTransferOperation::sendPassive()
{
    if (extendedPassive()) {
        m_state = State::ExtendedPassive;
        send(QStringLiteral("EPSV"));
        return;
    }
    m_state = State::Passive;
    send(QStringLiteral("PASV"));
}

void FtpTransferOperation::sendPort()
{
    // Listen where the server reaches us: the local end of the control connection.
    const QString ip = m_session.Command().Winsock1().LocalIP();
    const quint16 port = m_session.Data().Listen(ip);
    const QString argument = isIpv6(ip) ? mFTPMain::ExtendedPortArgument(ip, port) : mFTPMain::PortArgument(ip, port);
    if (port == 0 || argument.isEmpty()) {
        m_state = State::Done;
        fail(FtpError::NoLocalAddress);
        return;
    }
    m_state = State::Port;
    send((isIpv6(ip) ? QStringLiteral("EPRT ") : QStringLiteral("PORT ")) + argument);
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
    // A server that does not do EPSV may still do PASV; it is not asked for EPSV again.
    if (m_state == State::ExtendedPassive && reply.code >= 500 && reply.code < 600) {
        m_session.RefuseCommand(QStringLiteral("EPSV"));
        sendPassive();
        return;
    }
    // A refused PASV or PORT leaves no data connection waiting (end closes it).
    if (reply.IsError()) {
        end(CommandState::Failed);
        return;
    }
    if (m_state == State::ExtendedPassive && reply.code == 229)
        extendedPassiveReply(reply);
    else if (m_state == State::Passive && reply.code == 227)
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

// The port is on the host the control connection goes to.
void FtpTransferOperation::extendedPassiveReply(const FtpReply& reply)
{
    const quint16 port = mFTPMain::ParseExtendedPassiveReply(reply.text);
    if (port == 0) {
        end(CommandState::Failed);
        return;
    }
    m_state = State::Connecting;
    m_session.Data().ConnectTo(m_session.Command().Winsock1().RemoteHostIP(), port);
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
