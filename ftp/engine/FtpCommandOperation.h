#pragma once

#include "ftp/engine/FtpOperation.h"

#include <optional>

// One command that moves no data, ended by the meaning of its final reply.
class FtpCommandOperation : public FtpOperation {
public:
    FtpCommandOperation(FtpOperationHost& session, const QString& line);

    // What a final reply means for a command that moves no data; none while more is to come.
    static std::optional<CommandState> OutcomeOf(const FtpReply& reply, bool abort = false);

    void Start() override;
    void Reply(const FtpReply& reply) override;

protected:
    // The server agreed; the operation ends Succeeded after this.
    virtual void succeeded() {}

private:
    QString m_line;
    bool m_abort = false;
};
