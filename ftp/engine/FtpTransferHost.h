#pragma once

#include "ftp/engine/FtpEngineHost.h"

#include <QString>

class FtpListingCache;

// What the transfer engine asks of the session: its commands and transfers run there.
class FtpTransferHost {
public:
    virtual ~FtpTransferHost() = default;

    virtual bool RunCommand(const QString& line) = 0;
    virtual bool Transfer(TransferKind kind, const QString& command) = 0;
    virtual void StopTransfer(CommandState outcome) = 0;
    virtual void FailCommand() = 0;
    // How the last command ended, or Pending while it runs.
    virtual CommandState CommandOutcome() const = 0;
    virtual void LogLine(FtpLogColour colour, const QString& text) = 0;

    virtual const QString& CurrentFolder() const = 0;
    virtual FtpListingCache& Cache() = 0;
};
