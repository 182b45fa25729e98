/*
 * Renames one entry in three phases tracked by m_state: RNFR, waiting for the user's answer, and
 * RNTO.
 */
#include "ftp/engine/FtpRenameOperation.h"

#include "ftp/engine/FtpCommandOperation.h"
#include "ftp/engine/FtpOperationHost.h"
#include "ftp/engine/mFTPMain.h"

FtpRenameOperation::FtpRenameOperation(FtpOperationHost& session, const QString& name)
    : FtpOperation(session)
    , m_name(mFTPMain::StripTrailingSlash(name))
{
}

void FtpRenameOperation::Start()
{
    m_state = State::From;
    send(QStringLiteral("RNFR ") + m_name);
}

// While in Asking, replies are ignored so that only Answered moves on. From a 350 reply to RNFR,
// the operation starts asking; any other outcome from RNFR, or the RNTO result, ends it.
void FtpRenameOperation::Reply(const FtpReply& reply)
{
    const std::optional<CommandState> outcome = FtpCommandOperation::OutcomeOf(reply);
    if (!outcome)
        return;
    if (m_state == State::From && reply.code == 350) {
        m_state = State::Asking;
        m_session.AskNewName(*this, m_name);
    } else if (m_state != State::Asking) {
        finish(*outcome);
    }
}

void FtpRenameOperation::Answered(const QString& text)
{
    if (m_state != State::Asking)
        return;
    const QString answer = mFTPMain::StripTrailingSlash(text);
    // Names are compared with the trailing slash stripped, so answering "a/" for "a" cancels too.
    if (answer.isEmpty() || answer == m_name) {
        finish(CommandState::Cancelled);
        return;
    }
    m_state = State::To;
    send(QStringLiteral("RNTO ") + answer);
}
