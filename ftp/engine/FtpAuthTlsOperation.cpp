#include "ftp/engine/FtpAuthTlsOperation.h"

#include "ftp/engine/FtpConnectionParams.h"
#include "ftp/engine/FtpControlChannel.h"
#include "ftp/engine/FtpOperationHost.h"

void FtpAuthTlsOperation::Start()
{
    send(QStringLiteral("AUTH TLS"));
}

void FtpAuthTlsOperation::Reply(const FtpReply& reply)
{
    if (m_handshaking || reply.IsPreliminary())
        return;
    if (reply.code != 234) {
        refused(reply);
        return;
    }
    m_handshaking = true;
    if (!m_session.Command().StartTls())
        fail(FtpError::SecureConnection, m_session.Params().Host);
}

// Only a refusal lets a site that merely prefers TLS go on plain: a server that is busy (4xx)
// may well offer TLS the next time, and a "200" to AUTH TLS is no agreement to a handshake.
void FtpAuthTlsOperation::refused(const FtpReply& reply)
{
    const bool fallBack = m_session.Params().Encryption == FtpEncryption::ExplicitIfAvailable;
    if (fallBack && reply.code >= 500) {
        m_session.ReportLog({FtpLogKind::TlsNotOffered, FtpDirection::Down, reply.code, m_session.Params().Host, {}, 0, 0});
        finish(CommandState::Succeeded);
        return;
    }
    if (!fallBack)
        fail(FtpError::TlsRequired, reply.text.trimmed());
    else if (reply.IsError())
        fail(reply.code, reply.text.trimmed());
    else
        fail(FtpError::SecureConnection, reply.text.trimmed());
}

void FtpAuthTlsOperation::ControlSecured()
{
    if (m_handshaking)
        finish(CommandState::Succeeded);
}
