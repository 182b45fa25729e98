#include "archiver/engine/ArchiverSettings.h"

#include "common/cRegistry.h"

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
    settingIn(platform::registry::HKEY_LOCAL_MACHINE).SetValue(mask);
}

} // namespace ArchiverSettings
