/*
 * Derives the program's folders from where its platform library is loaded and from the XDG
 * locations Qt reports.
 */
#include "platform/core/SystemFolders.h"

#include "platform/core/FileName.h"
#include "platform/core/FileSystem.h"

#include <QStandardPaths>

#include <dlfcn.h>

namespace platform {

QString WindowsFolder()
{
    return QStringLiteral("/usr/");
}

QString SystemFolder()
{
    Dl_info info{};
    // dladdr on this very function names the file of the library that holds it; the result is
    // empty when it cannot.
    if (::dladdr(reinterpret_cast<void*>(&SystemFolder), &info) == 0 || info.dli_fname == nullptr)
        return QString();
    QString library = DecodeFileName(QByteArray(info.dli_fname));
    if (!library.startsWith(u'/'))
        library = fs::CurrentFolder() + library;
    // Keeps everything up to the last "/", so "/opt/dp/lib/libplat.so" gives "/opt/dp/lib/".
    return library.left(library.lastIndexOf(u'/') + 1);
}

QString ProgramDataFolder()
{
    return SystemFolder() + QStringLiteral("../../share/duopane/");
}

QString PrivateDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/duopane/");
}

QString PrivateLinkFolder()
{
    return PrivateDataFolder() + QStringLiteral("DpxLink/");
}

QString PrivateScratchFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/duopane/DpxTmp/");
}

QString SiteFilePath()
{
    return PrivateDataFolder() + QStringLiteral("FTPSite.dat");
}

} // namespace platform
