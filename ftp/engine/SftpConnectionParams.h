#pragma once

#include <QString>

// What one SFTP connection needs to know, handed to the log-on. The engine reads no settings.
struct SftpConnectionParams {
    QString Host;
    QString UserName;
    // Used for keyboard-interactive and password log-on; asked for when empty.
    QString Password;
    // The folder to change to right after the log-on; the server's start folder when empty.
    QString RemoteFolder;
    qint32 RemotePort = 22;
    // Seconds without an answer before the window asks whether to wait on.
    qint32 WaitTime = 30;
    // A private key file of this site, tried instead of the user's default key files.
    QString KeyFile;
    // Names beginning with "." are listed.
    bool ShowHidden = false;
    // The user's SSH folder (known_hosts, id_*); ~/.ssh when empty.
    QString SshFolder;
};
