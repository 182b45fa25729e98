#include "ftp/engine/FtpTransferOperation.h"

bool FtpTransferOperation::IsActive() const
{
    switch (m_state) {
    case State::Running:
    case State::DataClosed:
    case State::ReplyCame:
    case State::Stopping:
        return true;
    default:
        return false;
    }
}

bool FtpTransferOperation::finish(State state)
{
    m_state = state;
    return true;
}

bool FtpTransferOperation::DataConnectionClosed()
{
    switch (m_state) {
    case State::Running:
        m_state = State::DataClosed;
        return false;
    case State::ReplyCame:
        return finish(State::Succeeded);
    default:
        return false;
    }
}

bool FtpTransferOperation::FinalReply(int code)
{
    if (!IsActive())
        return false;
    if (m_state == State::Stopping)
        return finish(m_stopOutcome == CommandState::Failed ? State::Failed : State::Cancelled);
    if (code >= 400)
        return finish(State::Failed);
    if (m_state == State::DataClosed)
        return finish(State::Succeeded);
    m_state = State::ReplyCame;
    return false;
}

bool FtpTransferOperation::Stop(CommandState outcome)
{
    if (!IsActive())
        return false;
    m_stopOutcome = outcome;
    // The final reply is already here: nothing more will come for this transfer.
    if (m_state == State::ReplyCame)
        return finish(outcome == CommandState::Failed ? State::Failed : State::Cancelled);
    m_state = State::Stopping;
    return false;
}

CommandState FtpTransferOperation::Outcome() const
{
    switch (m_state) {
    case State::Succeeded: return CommandState::Succeeded;
    case State::Failed: return CommandState::Failed;
    case State::Cancelled: return CommandState::Cancelled;
    default: return CommandState::Pending;
    }
}
