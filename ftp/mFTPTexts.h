#pragma once

#include "ftp/engine/FtpTypes.h"

#include "common/Result.h"

#include <QString>

// The FTP windows' texts for what the engine reports as values: the status line, the log and
// the errors. One place, so every window says the same thing the same way.
enum class FtpLogColour { Black, Red, Blue, Magenta };

namespace mFTPTexts {

struct LogLine {
    FtpLogColour colour = FtpLogColour::Black;
    QString text;   // password masked, ended by "\r\n"
};

QString Status(const FtpStatus& status);
LogLine Log(const FtpLogEntry& entry);
// What went wrong, as a sentence; empty when the log already shows it (a server's refusal).
QString Error(const common::Error& error);
// "FTP" or "SFTP": what the window's texts call the connection.
QString ProtocolName(FtpProtocol protocol);
// The status line after a log-on that failed, with the socket's own words when it failed.
QString LogOnFailed(const QString& host, const common::Error& error, const QString& socketError);
// The progress window's caption for a batch.
QString BatchCaption(FtpDirection direction);

} // namespace mFTPTexts
