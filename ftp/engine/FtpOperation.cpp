/*
 * Forwards an operation's requests to the session that runs it, passing itself so the session can
 * tell which operation on its stack is asking.
 */
#include "ftp/engine/FtpOperation.h"

#include "ftp/engine/FtpOperationHost.h"

bool FtpOperation::running() const
{
    return m_session.IsRunning(*this);
}

void FtpOperation::send(const QString& line)
{
    m_session.Send(*this, line);
}

void FtpOperation::finish(CommandState outcome)
{
    m_session.Finish(*this, outcome);
}

void FtpOperation::fail(int code, const QString& detail)
{
    // The error is set before finishing so that the session reports this reason rather than a
    // generic failure with the last command.
    m_session.SetError({code, detail});
    m_session.Finish(*this, CommandState::Failed);
}

void FtpOperation::push(std::unique_ptr<FtpOperation> sub)
{
    m_session.Push(*this, std::move(sub));
}
