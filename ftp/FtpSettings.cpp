/*
 * One shared settings record, made on first use with the system temp folder plus a slash.
 */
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
