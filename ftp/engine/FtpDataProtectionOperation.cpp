/*
 * Runs PBSZ 0 then PROT P, one at a time; only after both get a 2xx reply does the data channel
 * become protected.
 */
#include "ftp/engine/FtpDataProtectionOperation.h"

#include "ftp/engine/FtpDataChannel.h"
#include "ftp/engine/FtpOperationHost.h"

void FtpDataProtectionOperation::Start()
{
    send(QStringLiteral("PBSZ 0"));
}

void FtpDataProtectionOperation::Reply(const FtpReply& reply)
{
    if (!reply.IsFinal() || reply.IsPreliminary())
        return;
    if (reply.code < 200 || reply.code >= 300) {
        fail(FtpError::DataProtectionRefused, reply.text.trimmed());
        return;
    }
    // m_protecting tells which command this reply answers: false for PBSZ, true for PROT P.
    if (!m_protecting) {
        m_protecting = true;
        send(QStringLiteral("PROT P"));
        return;
    }
    m_session.Data().SetProtected(true);
    finish(CommandState::Succeeded);
}
