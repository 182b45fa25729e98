#pragma once

#include "ftp/engine/FtpConnectionParams.h"

#include <QString>

// The FTP library's settings record, kept by its windows: the font, the temporary folder, whether
// the window is open, and what the connect dialogs filled in last. The engine never reads it; a
// connection gets its own record (Connection()) at the log-on.
struct FtpSettings {
    QString FontName;
    quint32 FontHandle = 0;
    QString FtpTempFolder;
    QString Host;
    QString UserName;
    QString Password;
    QString RemoteFolder;
    qint32 RemotePort = 21;
    qint32 WaitTime = 30;
    bool PassiveMode = false;
    // Names beginning with "." are listed.
    bool ShowHidden = false;
    bool WindowOpen = false;

    FtpConnectionParams Connection() const;
};

FtpSettings& ftpSettings();
