#pragma once

#include "ftp/engine/FtpOperation.h"

// One LIST, RETR or STOR with the PASV or PORT that prepares its data connection. The data
// connection's close and the final reply arrive in any order; the transfer is finished only
// when both have come, so a late "426" ends the transfer it belongs to and never the next
// command. A 4xx or 5xx final reply fails it at once. A transfer stopped on our side (a data
// connection that broke, a file that cannot be written, a server given up on) ends at once; the
// replies the server still owes it are dropped when they come.
class FtpTransferOperation : public FtpOperation {
public:
    FtpTransferOperation(FtpOperationHost& session, TransferKind kind, const QString& command);

    void Start() override;
    void Reply(const FtpReply& reply) override;
    void DataConnected() override;
    void DataClosed() override;
    bool Stop() override;

private:
    enum class State { Passive, Connecting, Port, Running, DataClosed, ReplyCame, Done };

    bool isTransferring() const;
    void preparingReply(const FtpReply& reply);
    void passiveReply(const FtpReply& reply);
    void sendCommand();
    void finalReply(int code);
    void end(CommandState outcome);

    TransferKind m_kind;
    QString m_command;
    State m_state = State::Passive;
};
