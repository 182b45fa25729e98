#pragma once

#include "ftp/engine/FtpEngineHost.h"

// One LIST, RETR or STOR. Its data connection's close and its final reply arrive in any order;
// it is finished only when both have come, so a late "426" ends the transfer it belongs to and
// never the next command. A 4xx or 5xx final reply fails it at once. A transfer stopped on our
// side (the user's Cancel, a file that cannot be written) still waits for its final reply.
class FtpTransferOperation {
public:
    enum class State { Idle, Running, DataClosed, ReplyCame, Stopping, Succeeded, Failed, Cancelled };

    void Start() { m_state = State::Running; }
    void Reset() { m_state = State::Idle; }
    State Current() const { return m_state; }
    // Between the transfer command and the end of the transfer.
    bool IsActive() const;

    // Each returns true when that event finished the transfer; Outcome() then says how.
    bool DataConnectionClosed();
    bool FinalReply(int code);
    // Ends the transfer with `outcome` (Cancelled or Failed) once its final reply came.
    bool Stop(CommandState outcome);
    CommandState Outcome() const;

private:
    bool finish(State state);

    State m_state = State::Idle;
    CommandState m_stopOutcome = CommandState::Cancelled;
};
