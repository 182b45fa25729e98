#pragma once

#include "ftp/engine/FtpOperation.h"

// RNFR, then the new name asked once the server agreed, then RNTO. No name, or the same one,
// cancels it.
class FtpRenameOperation : public FtpOperation {
public:
    FtpRenameOperation(FtpOperationHost& session, const QString& name);

    void Start() override;
    void Reply(const FtpReply& reply) override;

private:
    enum class State { From, To };

    void askNewName();

    QString m_name;
    State m_state = State::From;
};
