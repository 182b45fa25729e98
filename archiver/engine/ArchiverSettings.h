#pragma once

#include <QtGlobal>

// The archiver's one setting, the enabled mask, as the DWORD "ArchiverSetting" under the
// product's Config key: the user's branch first, the machine's when the user has none. Beside it
// "ArchiverKinds" keeps the kinds offered when it was stored, so kinds added later start enabled.
namespace ArchiverSettings {

qint32 LoadEnabledMask();
// Writes the user's branch, then the machine's; failures are ignored.
void SaveEnabledMask(qint32 mask);

} // namespace ArchiverSettings
