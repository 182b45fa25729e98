/*
 * Runs one command that moves no data: Start sends the line, and each final reply goes through
 * OutcomeOf; a reply with no outcome leaves the operation waiting, otherwise it finishes, after
 * succeeded when the server agreed.
 */
#include "ftp/engine/FtpCommandOperation.h"

FtpCommandOperation::FtpCommandOperation(FtpOperationHost& session, const QString& line)
    : FtpOperation(session)
    , m_line(line)
    , m_abort(line == QLatin1String("ABOR"))
{
}

std::optional<CommandState> FtpCommandOperation::OutcomeOf(const FtpReply& reply, bool abort)
{
    switch (reply.code) {
    case 200: case 202: case 215: case 220: case 221: case 230: case 250: case 257: case 331: case 350:
        return CommandState::Succeeded;
    case 225: case 226:
        // A transfer's end; only the answer to ABOR when no transfer runs.
        if (abort)
            return CommandState::Succeeded;
        return std::nullopt;
    case 332:
        return CommandState::Failed;
    default:
        // Unlisted codes fail only when IsError holds; otherwise the wait goes on.
        if (reply.IsError())
            return CommandState::Failed;
        return std::nullopt;
    }
}

void FtpCommandOperation::Start()
{
    send(m_line);
}

void FtpCommandOperation::Reply(const FtpReply& reply)
{
    const std::optional<CommandState> outcome = OutcomeOf(reply, m_abort);
    if (!outcome)
        return;
    if (*outcome == CommandState::Succeeded)
        succeeded();
    finish(*outcome);
}
