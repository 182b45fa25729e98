#pragma once

#include "ftp/engine/FtpReply.h"
#include "ftp/engine/FtpTypes.h"

#include "common/Result.h"

#include <QString>

#include <memory>

class FtpOperationHost;

// One thing the session does on the connection: it sends its commands, reads the replies the
// session hands it while it is on top of the stack, and ends itself with an outcome. An
// operation may push a sub-operation; the session tells it when that one ended. Stopped from
// outside (the user's Cancel, a hang-up, a disconnect), it is told so and cleans up.
class FtpOperation {
public:
    explicit FtpOperation(FtpOperationHost& session) : m_session(session) {}
    virtual ~FtpOperation() = default;
    FtpOperation(const FtpOperation&) = delete;
    FtpOperation& operator=(const FtpOperation&) = delete;

    virtual void Start() = 0;
    virtual void Reply(const FtpReply& reply) = 0;
    // A line of a multi-line reply before its last one.
    virtual void Continued(const QString& line) { Q_UNUSED(line) }
    virtual void SubOperationDone(CommandState outcome) { finish(outcome); }
    virtual void DataConnected() {}
    // The control connection is encrypted now.
    virtual void ControlSecured() {}
    virtual void DataClosed() {}
    // The local file of a download is open; writing goes on at offset.
    virtual void DownloadOpened(quint64 ticket, qint64 offset) { Q_UNUSED(ticket) Q_UNUSED(offset) }
    // The local file of a download is closed: in place (placed) or dropped.
    virtual void DownloadFinished(quint64 ticket, bool placed) { Q_UNUSED(ticket) Q_UNUSED(placed) }
    // Its data connection failed, or the user gave up waiting for the server: true when the
    // operation ends itself (as failed), false when the session ends everything it belongs to.
    virtual bool Stop() { return false; }
    // The session ended it from outside with that outcome; it is off the stack already.
    virtual void Abandoned(CommandState outcome) { Q_UNUSED(outcome) }
    // The user's answer to the question the operation asked (a new name); empty means none.
    virtual void Answered(const QString& answer) { Q_UNUSED(answer) }
    // The user's answer to a yes-or-no question the operation asked.
    virtual void Decided(bool yes) { Q_UNUSED(yes) }

protected:
    // Still on the session's stack: not ended, nor stopped.
    bool running() const;
    void send(const QString& line);
    void finish(CommandState outcome);
    // Ends as failed, for a reason the server did not give.
    void fail(int code, const QString& detail = {});
    void push(std::unique_ptr<FtpOperation> sub);

    FtpOperationHost& m_session;
};
