#pragma once

#include "ftp/engine/FtpOperation.h"

// Connects and logs on: the greeting, USER, PASS unless USER was enough, SYST, the CWD to the
// settings' folder, and the PWD that gives the start folder. A refused SYST or CWD is no failure.
class FtpLogOnOperation : public FtpOperation {
public:
    using FtpOperation::FtpOperation;

    void Start() override;
    void Reply(const FtpReply& reply) override;

private:
    enum class State { Greeting, User, Password, System, Folder, PrintFolder };

    void advance(const FtpReply& reply);
    void sendSystem();
    void sendFolder();
    void sendPrintFolder();
    void readStartFolder(const QString& line);

    State m_state = State::Greeting;
};
