#include "ftp/FtpSettings.h"

#include <QDir>

FtpSettings& ftpSettings()
{
    static FtpSettings settings = [] {
        FtpSettings initial;
        initial.FtpTempFolder = QDir::tempPath() + QLatin1Char('/');
        return initial;
    }();
    return settings;
}

FtpConnectionParams FtpSettings::Connection() const
{
    FtpConnectionParams params;
    params.Host = Host;
    params.UserName = UserName;
    params.Password = Password;
    params.RemoteFolder = RemoteFolder;
    params.RemotePort = RemotePort;
    params.WaitTime = WaitTime;
    params.PassiveMode = PassiveMode;
    params.ShowHidden = ShowHidden;
    return params;
}
