#pragma once

#include "ftp/engine/FtpOperation.h"

// Connects and logs on: the greeting, AUTH TLS when the site asks for it, USER, PASS unless USER
// was enough, PBSZ and PROT over TLS, SYST, the CWD to the settings' folder, and the PWD that
// gives the start folder. A refused SYST or CWD is no failure.
class FtpLogOnOperation : public FtpOperation {
public:
    using FtpOperation::FtpOperation;

    void Start() override;
    void Reply(const FtpReply& reply) override;
    void SubOperationDone(CommandState outcome) override;

private:
    enum class State { Greeting, Securing, User, Password, Protecting, System, Folder, PrintFolder };

    void advance(const FtpReply& reply);
    void sendUser();
    void loggedIn();
    void sendSystem();
    void sendFolder();
    void sendPrintFolder();
    void readStartFolder(const QString& line);

    State m_state = State::Greeting;
};
