#pragma once

#include "ftp/engine/FtpTypes.h"

#include "common/Result.h"

#include <QString>

#include <memory>

class FtpControlChannel;
class FtpDataChannel;
class FtpFeatures;
class FtpListingCache;
class FtpOperation;
struct FtpConnectionParams;

// What an operation may ask of the session that runs it.
class FtpOperationHost {
public:
    virtual ~FtpOperationHost() = default;

    // Still on the stack: not ended, nor stopped.
    virtual bool IsRunning(const FtpOperation& operation) const = 0;
    virtual void Send(const FtpOperation& operation, const QString& line) = 0;
    virtual void Finish(const FtpOperation& operation, CommandState outcome) = 0;
    virtual void Push(const FtpOperation& parent, std::unique_ptr<FtpOperation> sub) = 0;
    // Why the operation in flight fails, when the server's reply does not say it.
    virtual void SetError(const common::Error& error) = 0;
    // The last error of the operation in flight: a server's refusal (its code) or one of ours.
    virtual const common::Error& LastError() const = 0;

    virtual FtpControlChannel& Command() = 0;
    virtual FtpDataChannel& Data() = 0;
    virtual FtpListingCache& Cache() = 0;
    virtual const FtpConnectionParams& Params() const = 0;

    virtual const QString& CurrentFolder() const = 0;
    virtual void SetCurrentFolder(const QString& folder) = 0;
    // Logged on: the start folder is the current one and listings may be fetched.
    virtual void LoggedOn(const QString& startFolder) = 0;
    // What the server announced in its answer to FEAT, kept for as long as the connection lasts.
    virtual void SetFeatures(const FtpFeatures& features) = 0;
    virtual const FtpFeatures& Features() const = 0;
    // The server refused MLSD or EPSV: the connection does without it from now on.
    virtual void RefuseCommand(const QString& command) = 0;

    // What the operations report; the session passes it on to the window.
    virtual void ReportStatus(const FtpStatus& status) = 0;
    virtual void ReportLog(const FtpLogEntry& entry) = 0;
    virtual void ReportFile(const FtpFileTransfer& file) = 0;
    virtual void ReportBatch(FtpDirection direction, int count) = 0;
    // The operation waits for the user's answer (a new name); the waiting time does not run.
    virtual void AskNewName(const FtpOperation& operation, const QString& oldName) = 0;
    // The server refused to go on where the file stopped: whether the whole file goes again.
    virtual void AskFullTransfer(const FtpOperation& operation, FtpDirection direction, const QString& name) = 0;
};
