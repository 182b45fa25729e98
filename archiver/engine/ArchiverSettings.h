#pragma once

#include <QStringList>

// The archiver's one setting, the enabled mask, as the DWORD "ArchiverSetting" under the
// product's Config key: the user's branch first, the machine's when the user has none. Beside it
// "ArchiverKinds" keeps the kinds offered when the user stored it, so kinds added later start
// enabled for the user; the machine's mask stands as the administrator wrote it.
namespace ArchiverSettings {

qint32 LoadEnabledMask();
// Writes the user's branch; the machine's holds the administrator's defaults. Failures are ignored.
void SaveEnabledMask(qint32 mask);

// The folders archives were last unpacked to, the last one first ("UnpackFolders" under the
// user's Config key, one folder a line).
QStringList RecentUnpackFolders();
void RememberUnpackFolder(const QString& folder);

} // namespace ArchiverSettings
