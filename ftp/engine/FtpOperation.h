#pragma once

#include "ftp/engine/FtpEngineHost.h"
#include "ftp/engine/FtpReply.h"

#include <QString>

#include <memory>

class FtpOperationHost;

// One thing the session does on the connection: it sends its commands, reads the replies the
// session hands it while it is on top of the stack, and ends itself with an outcome. An
// operation may push a sub-operation; the session tells it when that one ended.
class FtpOperation {
public:
    explicit FtpOperation(FtpOperationHost& session) : m_session(session) {}
    virtual ~FtpOperation() = default;
    FtpOperation(const FtpOperation&) = delete;
    FtpOperation& operator=(const FtpOperation&) = delete;

    virtual void Start() = 0;
    virtual void Reply(const FtpReply& reply) = 0;
    virtual void SubOperationDone(CommandState outcome) { finish(outcome); }
    virtual void DataConnected() {}
    virtual void DataClosed() {}
    // The user stopped it or its data connection failed; true when the operation ends itself
    // once its server has answered, false when the session may end it at once.
    virtual bool Stop(CommandState outcome)
    {
        Q_UNUSED(outcome)
        return false;
    }
    // How it ended when the wait for its server was given up on.
    virtual CommandState GivenUpOutcome() const { return CommandState::Failed; }

protected:
    // Still on the session's stack: not ended, nor given up on while a question was open.
    bool running() const;
    void send(const QString& line);
    void finish(CommandState outcome);
    void push(std::unique_ptr<FtpOperation> sub);

    FtpOperationHost& m_session;
};
