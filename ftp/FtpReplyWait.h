#pragma once

#include "ftp/engine/FtpWaiter.h"

// The FTP window's wait for a command: events run until the session's operation ended, the
// seconds without a reply are shown, and after the waiting time the user is asked whether to
// wait on. A closed question means "No".
class FtpReplyWait : public FtpWaiter {
public:
    void WaitForEnd(FtpSession& session) override;

private:
    static bool step(FtpSession& session, int& shown);
    static bool askToWait(FtpSession& session);
};
