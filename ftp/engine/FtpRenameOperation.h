#pragma once

#include "ftp/engine/FtpOperation.h"

// RNFR, then, once the server agreed, the session asks the window for the new name and the
// operation waits for the answer; then RNTO. No name, or the same one, cancels it.
class FtpRenameOperation : public FtpOperation {
public:
    FtpRenameOperation(FtpOperationHost& session, const QString& name);

    void Start() override;
    void Reply(const FtpReply& reply) override;
    void Answered(const QString& answer) override;

private:
    enum class State { From, Asking, To };

    QString m_name;
    State m_state = State::From;
};
