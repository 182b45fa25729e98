#pragma once

class FtpSession;

// Where the session's user commands wait for their operation to end. Waiting is the window
// layer's matter: the engine only reports what the wait needs to know.
class FtpWaiter {
public:
    virtual ~FtpWaiter() = default;
    // Returns once the session's command in flight has ended.
    virtual void WaitForEnd(FtpSession& session) = 0;
};
