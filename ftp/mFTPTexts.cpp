/*
 * Turns what the FTP engine reports as values (status, log entries and errors) into the windows'
 * sentences and log colours. Log sorts an entry by its kind. Connection lines go to wireLine,
 * refusals to refusalLine and SSH stages to SftpTexts. Every remaining kind goes to transferLine.
 * Log then masks the password and ends the text with a line break. Error maps FtpError codes to
 * sentences, hands the SFTP range to SftpTexts and returns empty otherwise. LogOnFailed builds on
 * Error, so an empty result there lets the server's reply code show through. None of the functions
 * keeps any state.
 */
#include "ftp/mFTPTexts.h"

#include "ftp/SftpTexts.h"
#include "ftp/engine/mFTPMain.h"

namespace mFTPTexts {

namespace {

QString verb(FtpDirection direction)
{
    return direction == FtpDirection::Down ? QStringLiteral("Downloading") : QStringLiteral("Uploading");
}

QString quoted(const QString& name)
{
    return QLatin1Char('\'') + name + QLatin1Char('\'');
}

FtpLogColour replyColour(int code)
{
    // Replies of 400 and above are failures; 332, the FTP reply asking for an account, is the one
    // lower code also shown red, so 331 or 230 stay black.
    return code == 332 || code >= 400 ? FtpLogColour::Red : FtpLogColour::Black;
}

// Lines the connection itself gives: what went out, what came back, who we reached.
LogLine wireLine(const FtpLogEntry& entry)
{
    switch (entry.kind) {
    case FtpLogKind::Sent:
        return {FtpLogColour::Blue, entry.text};
    case FtpLogKind::Connected:
        // The entry's text is the host and its number the port, printed as "host:port".
        return {FtpLogColour::Magenta, QStringLiteral("Connected to %1:%2").arg(entry.text).arg(entry.number)};
    case FtpLogKind::ConnectingData:
        return {FtpLogColour::Magenta, QStringLiteral("Connecting to %1:%2").arg(entry.text).arg(entry.number)};
    case FtpLogKind::SocketError:
        // The socket's error code comes first, then its text.
        return {FtpLogColour::Red, QStringLiteral("%1 : %2").arg(entry.code).arg(entry.text)};
    case FtpLogKind::Secured:
        return {FtpLogColour::Magenta, QStringLiteral("Secured with %1").arg(entry.text)};
    case FtpLogKind::TlsNotOffered:
        return {FtpLogColour::Red, QStringLiteral("%1 offers no FTP over TLS: the connection is not encrypted.").arg(entry.text)};
    // Reply, and any kind not listed above, takes its colour from the reply code alone.
    default:
        return {replyColour(entry.code), entry.text};
    }
}

LogLine refusalLine(const FtpLogEntry& entry)
{
    switch (entry.kind) {
    case FtpLogKind::RefusedLineBreak:
        return {FtpLogColour::Red, QStringLiteral("Refused to send '%1': a name holds a line break.").arg(entry.text)};
    case FtpLogKind::RefusedOutside:
        return {FtpLogColour::Red, QStringLiteral("Refused to write '%1' outside the folder %2.").arg(entry.text, entry.detail)};
    case FtpLogKind::RefusedUpload:
        return {FtpLogColour::Red, QStringLiteral("Refused to upload '%1': it is not in the folder %2.").arg(entry.text, entry.detail)};
    default: {
        // For RefusedDelete, and any other kind that reaches here, a number of 1 means the path
        // was too long; any other value means the name was not plain.
        const QString reason = entry.number == 1 ? QStringLiteral("the path is too long") : QStringLiteral("not a plain name");
        return {FtpLogColour::Red, QStringLiteral("Refused to delete '%1' in %2: %3.").arg(entry.text, entry.detail, reason)};
    }
    }
}

LogLine transferLine(const FtpLogEntry& entry)
{
    // The name is quoted once, for every message below.
    const QString name = quoted(entry.text);
    switch (entry.kind) {
    case FtpLogKind::WriteFailed:
        return {FtpLogColour::Red, QStringLiteral("Writing %1 is failed: %2").arg(name, entry.detail)};
    case FtpLogKind::EndedShort:
        // The entry's number holds the bytes moved and its total the bytes expected.
        return {FtpLogColour::Red, QStringLiteral("%1 %2 ended after %3 of %4 bytes.")
                                       .arg(verb(entry.direction), name).arg(entry.number).arg(entry.total)};
    case FtpLogKind::ReceiveFailed:
        return {FtpLogColour::Red, QStringLiteral("Downloading %1 is failed.\r\n"
                                                  "The server response is too fast to syncronize WinSock control.\r\n"
                                                  "Before retrieving some final data transfered, the WinSock control is closing.\r\n"
                                                  "\r\nChange Passive Mode and try it again !!!\r\n").arg(name)};
    case FtpLogKind::SendFailed:
        return {FtpLogColour::Red, QStringLiteral("Uploading %1 is failed.\r\nSWITCH PASSIVE MODE, if it fails again.").arg(name)};
    case FtpLogKind::FileSucceeded:
        return {FtpLogColour::Magenta, QStringLiteral("%1 %2 is successful.").arg(verb(entry.direction), name)};
    case FtpLogKind::FileFailed:
        return {FtpLogColour::Red, QStringLiteral("%1 %2 is failed.").arg(verb(entry.direction), name)};
    case FtpLogKind::RestRefused:
        return {FtpLogColour::Red, QStringLiteral("%1 %2 cannot resume: the server refused REST.").arg(verb(entry.direction), name)};
    case FtpLogKind::RestIgnored:
        return {FtpLogColour::Red,
                QStringLiteral("%1 %2 cannot resume: the server sent more than the rest of the file.").arg(verb(entry.direction), name)};
    default:
        // Any kind not matched above is reported as a user abort; only the direction is named.
        return {FtpLogColour::Red, QStringLiteral("%1 file(s) is aborted by user.").arg(verb(entry.direction))};
    }
}

} // namespace

QString Status(const FtpStatus& status)
{
    switch (status.activity) {
    case FtpActivity::GettingList:
        return QStringLiteral("Getting List of Files and Folders. Wait a Second...");
    case FtpActivity::Processing:
        // For example, index 3 and count 10 give "Processing 3/10 files and folders".
        return QStringLiteral("Processing %1/%2 files and folders").arg(status.index).arg(status.count);
    case FtpActivity::Transferring:
        return QStringLiteral("%1 %2...").arg(verb(status.direction), quoted(status.name));
    case FtpActivity::Batch:
        return QStringLiteral("%1 %2 files and folders...").arg(verb(status.direction)).arg(status.count);
    case FtpActivity::Done:
        break;
    }
    // Done, and any value outside the listed cases, ends up here as "Done".
    return QStringLiteral("Done");
}

LogLine Log(const FtpLogEntry& entry)
{
    // Starts black and empty; every case below replaces both colour and text.
    LogLine line;
    switch (entry.kind) {
    case FtpLogKind::Sent:
    case FtpLogKind::Reply:
    case FtpLogKind::Connected:
    case FtpLogKind::ConnectingData:
    case FtpLogKind::SocketError:
    case FtpLogKind::Secured:
    case FtpLogKind::TlsNotOffered:
        line = wireLine(entry);
        break;
    case FtpLogKind::RefusedLineBreak:
    case FtpLogKind::RefusedOutside:
    case FtpLogKind::RefusedUpload:
    case FtpLogKind::RefusedDelete:
        line = refusalLine(entry);
        break;
    case FtpLogKind::SshStage:
        // The entry's code carries the SFTP stage, cast to SftpStage for SftpTexts.
        line = {FtpLogColour::Magenta, SftpTexts::Stage(SftpStage(entry.code), entry.text)};
        break;
    default:
        line = transferLine(entry);
        break;
    }
    // The password never reaches the log.
    line.text = mFTPMain::MaskPassword(line.text);
    // A text already ending in a line feed, with or without a carriage return, is left alone;
    // anything else gets "\r\n".
    if (!line.text.endsWith(QLatin1String("\r\n")) && !line.text.endsWith(QLatin1Char('\n')))
        line.text += QLatin1String("\r\n");
    return line;
}

QString Error(const common::Error& error)
{
    switch (error.code) {
    case FtpError::Cancelled: return QStringLiteral("Stopped by the user.");
    case FtpError::GivenUp: return QStringLiteral("No answer from the server to '%1'.").arg(mFTPMain::MaskPassword(error.detail));
    case FtpError::NotConnected: return QStringLiteral("Not connected.");
    case FtpError::ConnectionLost: return QStringLiteral("The connection to %1 is lost.").arg(error.detail);
    case FtpError::Closing: return QStringLiteral("The FTP window is closing.");
    case FtpError::NoLocalAddress: return QStringLiteral("Empty Winsock2.LocalIP");
    case FtpError::NoLocalFolder: return QStringLiteral("The folder '%1' does not exist.").arg(error.detail);
    case FtpError::LocalFile: return QStringLiteral("'%1' cannot be read or written.").arg(error.detail);
    case FtpError::UnsafeName: return QStringLiteral("'%1' is refused: it would lead out of the folder.").arg(error.detail);
    case FtpError::NothingToTransfer: return QStringLiteral("Nothing to transfer.");
    case FtpError::NothingTransferred: return QStringLiteral("No file was transferred.");
    case FtpError::TlsRequired:
        return QStringLiteral("The server refused FTP over TLS (%1); the site requires it, so nothing more was sent.").arg(error.detail);
    case FtpError::DataProtectionRefused:
        return QStringLiteral("The server refused to secure the data connections (%1).").arg(error.detail);
    case FtpError::SecureConnection: return QStringLiteral("No secure connection: %1").arg(error.detail);
    case FtpError::Failed: return QStringLiteral("'%1' is failed.").arg(mFTPMain::MaskPassword(error.detail));
    default:
        // An SFTP session's own errors say what they are; an FTP server's refusal is in the log
        // already, in its own words.
        if (error.code >= SftpError::Failed && error.code < SftpError::StatusBase + 256)
            return SftpTexts::Error(error);
        return {};
    }
}

QString ProtocolName(FtpProtocol protocol)
{
    return protocol == FtpProtocol::Sftp ? QStringLiteral("SFTP") : QStringLiteral("FTP");
}

QString LogOnFailed(const QString& host, const common::Error& error, const QString& socketError)
{
    // Preference order: the socket's own words, then Error's sentence, then the raw reply.
    QString reason = socketError;
    if (reason.isEmpty())
        reason = Error(error);
    // A server's refusal, in its own words.
    if (reason.isEmpty() && error.code > 0 && error.code < 600)
        reason = QStringLiteral("%1 %2").arg(error.code).arg(mFTPMain::MaskPassword(error.detail));
    // With no reason at all, the line has no colon after the host.
    if (reason.isEmpty())
        return QStringLiteral("Could not connect to %1").arg(host);
    return QStringLiteral("Could not connect to %1: %2").arg(host, reason);
}

QString BatchCaption(FtpDirection direction)
{
    // For example, Down gives "Downloading...".
    return verb(direction) + QStringLiteral("...");
}

} // namespace mFTPTexts
