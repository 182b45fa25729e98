#pragma once

#include "ftp/engine/FtpOperation.h"

// AUTH TLS right after the greeting, and the handshake it starts; it ends once the control
// connection is encrypted, so the log-on's USER only ever goes out over TLS. A server that
// refuses AUTH TLS is reported and the connection goes on plain when the site allows that;
// a site that requires TLS fails then, with nothing more sent.
class FtpAuthTlsOperation : public FtpOperation {
public:
    using FtpOperation::FtpOperation;

    void Start() override;
    void Reply(const FtpReply& reply) override;
    void ControlSecured() override;

private:
    void refused(const FtpReply& reply);

    bool m_handshaking = false;
};
