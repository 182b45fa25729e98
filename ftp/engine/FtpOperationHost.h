#pragma once

#include "ftp/engine/FtpEngineHost.h"

#include <QString>

#include <memory>

class FtpControlChannel;
class FtpDataChannel;
class FtpListingCache;
class FtpOperation;

// What an operation may ask of the session that runs it.
class FtpOperationHost {
public:
    virtual ~FtpOperationHost() = default;

    // Still on the stack: not ended, nor given up on.
    virtual bool IsRunning(const FtpOperation& operation) const = 0;
    virtual void Send(const FtpOperation& operation, const QString& line) = 0;
    virtual void Finish(const FtpOperation& operation, CommandState outcome) = 0;
    virtual void Push(const FtpOperation& parent, std::unique_ptr<FtpOperation> sub) = 0;

    virtual FtpControlChannel& Command() = 0;
    virtual FtpDataChannel& Data() = 0;
    virtual FtpListingCache& Cache() = 0;
    virtual FtpEngineHost& Host() = 0;

    virtual const QString& CurrentFolder() const = 0;
    virtual void SetCurrentFolder(const QString& folder) = 0;
    // Logged on: the start folder is the current one and listings may be fetched.
    virtual void LoggedOn(const QString& startFolder) = 0;
    virtual QString AskNewName(const QString& oldName) = 0;
};
