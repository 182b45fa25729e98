#pragma once

#include "ftp/engine/FtpOperation.h"

#include <QStringList>

// Connects and logs on: the greeting, AUTH TLS when the site asks for it, USER, PASS unless USER
// was enough, PBSZ and PROT over TLS, FEAT, the OPTS MLST that asks for the facts we read when
// the server offers them without sending them all, SYST, the CWD to the settings' folder, and the PWD
// that gives the start folder. FEAT goes after PROT so that a server may announce what it offers
// once the connection is protected. A refused FEAT, OPTS, SYST or CWD is no failure; a server without
// FEAT announced no features.
class FtpLogOnOperation : public FtpOperation {
public:
    using FtpOperation::FtpOperation;

    void Start() override;
    void Reply(const FtpReply& reply) override;
    void SubOperationDone(CommandState outcome) override;
    void Continued(const QString& line) override;

private:
    enum class State {
        Greeting, Securing, User, Password, Protecting, Features, MlstOptions, System, Folder, PrintFolder
    };

    void advance(const FtpReply& reply);
    void sendUser();
    void loggedIn();
    void sendFeatures();
    void featureLine(const FtpReply& reply);
    void sendMlstOptions();
    void sendSystem();
    void sendFolder();
    void sendPrintFolder();
    void readStartFolder(const QString& line);

    State m_state = State::Greeting;
    QStringList m_featureLines;
};
