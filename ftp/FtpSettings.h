#pragma once

#include "ftp/engine/FtpConnectionParams.h"

#include <QString>

// The FTP library's settings record, kept by its windows: the font, the temporary folder, whether
// the window is open, and the connection the connect dialogs filled in last. The engine never
// reads it; a connection gets its own copy of the connection's part at the log-on.
struct FtpSettings : FtpConnectionParams {
    QString FontName;
    quint32 FontHandle = 0;
    QString FtpTempFolder;
    bool WindowOpen = false;

    const FtpConnectionParams& Connection() const { return *this; }
};

FtpSettings& ftpSettings();
