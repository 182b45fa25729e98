#pragma once

#include "ftp/engine/FtpTypes.h"

#include <QString>

// What one connection needs to know, handed to the log-on and kept by the session for as long
// as the connection lasts. The connect dialogs fill it; the engine reads no settings of its own.
struct FtpConnectionParams {
    QString Host;
    QString UserName;
    QString Password;
    // The folder to change to right after the log-on; may be empty.
    QString RemoteFolder;
    qint32 RemotePort = 21;
    // Seconds without an answer before the window asks whether to wait on.
    qint32 WaitTime = 30;
    // Data connections by PASV (true) or PORT (false).
    bool PassiveMode = false;
    // Names beginning with "." are listed.
    bool ShowHidden = false;
    FtpProtocol Protocol = FtpProtocol::Ftp;
    // FTP: whether and how the connection is secured with TLS.
    FtpEncryption Encryption = FtpEncryption::Plain;
    // SFTP: a private key file of this site, tried instead of the user's default key files.
    QString KeyFile;
};
