#include "archiver/engine/ArchiverSettings.h"

#include "common/cRegistry.h"

#include <QString>

namespace ArchiverSettings {

namespace {

cRegistry settingIn(quint32 branch)
{
    cRegistry registry;
    registry.ClassKey = branch;
    registry.SectionKey = QStringLiteral("SOFTWARE\\Duopane 1.7\\Config");
    registry.ValueKey = QStringLiteral("ArchiverSetting");
    registry.ValueType = platform::registry::REG_DWORD;
    registry.Default = -1;
    return registry;
}

} // namespace

qint32 LoadEnabledMask()
{
    const qint32 mask = settingIn(platform::registry::HKEY_CURRENT_USER).Value().toInt();
    if (mask != -1)
        return mask;
    return settingIn(platform::registry::HKEY_LOCAL_MACHINE).Value().toInt();
}

void SaveEnabledMask(qint32 mask)
{
    settingIn(platform::registry::HKEY_CURRENT_USER).SetValue(mask);
}

namespace {

constexpr int kRecentFolders = 8;

cRegistry recentFolders()
{
    cRegistry registry = settingIn(platform::registry::HKEY_CURRENT_USER);
    registry.ValueKey = QStringLiteral("UnpackFolders");
    registry.ValueType = platform::registry::REG_SZ;
    registry.Default = QString();
    return registry;
}

} // namespace

QStringList RecentUnpackFolders()
{
    return recentFolders().Value().toString().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

void RememberUnpackFolder(const QString& folder)
{
    if (folder.isEmpty())
        return;
    QStringList folders = RecentUnpackFolders();
    folders.removeAll(folder);
    folders.prepend(folder);
    recentFolders().SetValue(folders.mid(0, kRecentFolders).join(QStringLiteral("\r\n")));
}

} // namespace ArchiverSettings
