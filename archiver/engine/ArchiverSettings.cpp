#include "archiver/engine/ArchiverSettings.h"

#include "archiver/engine/ArchiverState.h"
#include "common/cRegistry.h"

#include <QString>

namespace ArchiverSettings {

namespace {

cRegistry valueIn(quint32 branch, const QString& name, qint32 fallback)
{
    cRegistry registry;
    registry.ClassKey = branch;
    registry.SectionKey = QStringLiteral("SOFTWARE\\Duopane 1.7\\Config");
    registry.ValueKey = name;
    registry.ValueType = platform::registry::REG_DWORD;
    registry.Default = fallback;
    return registry;
}

cRegistry settingIn(quint32 branch)
{
    return valueIn(branch, QStringLiteral("ArchiverSetting"), -1);
}

// The kinds the program that stored the mask offered; a mask stored before there were more than
// the first eleven has no such value.
cRegistry knownKinds()
{
    return valueIn(platform::registry::HKEY_CURRENT_USER, QStringLiteral("ArchiverKinds"), ArchiverKind::FirstKinds);
}

constexpr qint32 allKinds = ArchiverKind::Packers | ArchiverKind::Unpackers;

// Kinds added since the user's mask was stored are on until the user turns them off.
qint32 withNewKinds(qint32 mask)
{
    const qint32 known = knownKinds().Value().toInt();
    return mask | (allKinds & ~known);
}

} // namespace

qint32 LoadEnabledMask()
{
    const qint32 mask = settingIn(platform::registry::HKEY_CURRENT_USER).Value().toInt();
    if (mask != -1)
        return withNewKinds(mask);
    // The administrator's mask names exactly the kinds allowed; newer kinds wait for the administrator.
    return settingIn(platform::registry::HKEY_LOCAL_MACHINE).Value().toInt();
}

void SaveEnabledMask(qint32 mask)
{
    settingIn(platform::registry::HKEY_CURRENT_USER).SetValue(mask);
    knownKinds().SetValue(allKinds);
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
