#pragma once

#include "ftp/engine/FtpOperation.h"

// PBSZ 0 and PROT P once logged on over TLS: from then on every data connection is secured too.
// A server that refuses either fails the log-on with that reply; it would refuse (or send in the
// clear) every listing and file otherwise.
class FtpDataProtectionOperation : public FtpOperation {
public:
    using FtpOperation::FtpOperation;

    void Start() override;
    void Reply(const FtpReply& reply) override;

private:
    bool m_protecting = false;
};
