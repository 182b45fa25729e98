#pragma once

#include "ftp/engine/FtpOperation.h"

#include <functional>

// One LIST, MLSD, RETR or STOR with the PASV or PORT that prepares its data connection: EPSV
// where the control connection is IPv6 or the server announced it, PASV after a refused EPSV
// (not tried again on the connection); EPRT from an IPv6 address, PORT from an IPv4 one. The data
// connection's close and the final reply arrive in any order; the transfer is finished only
// when both have come, so a late "426" ends the transfer it belongs to and never the next
// command. A 4xx or 5xx final reply fails it at once. A transfer stopped on our side (a data
// connection that broke, a file that cannot be written, a server given up on) ends at once; the
// replies the server still owes it are dropped when they come. A transfer that goes on where an
// earlier one stopped sends REST with the offset right before its command; a refused REST ends
// it as failed before any byte moved, and tells so.
class FtpTransferOperation : public FtpOperation {
public:
    FtpTransferOperation(FtpOperationHost& session, TransferKind kind, const QString& command,
                         qint64 restartAt = 0, std::function<void()> restRefused = {});

    void Start() override;
    void Reply(const FtpReply& reply) override;
    void DataConnected() override;
    void DataClosed() override;
    bool Stop() override;

private:
    enum class State { ExtendedPassive, Passive, Connecting, Port, Restarting, Running, DataClosed, ReplyCame, Done };

    bool isTransferring() const;
    bool extendedPassive() const;
    void sendPassive();
    void sendPort();
    void extendedPassiveReply(const FtpReply& reply);
    void preparingReply(const FtpReply& reply);
    void passiveReply(const FtpReply& reply);
    void sendCommand();
    void restartReply(const FtpReply& reply);
    void finalReply(int code);
    void end(CommandState outcome);

    TransferKind m_kind;
    QString m_command;
    qint64 m_restartAt;
    std::function<void()> m_restRefused;
    State m_state = State::Passive;
};
