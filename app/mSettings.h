#pragma once

#include "platform/registry/RegistryTypes.h"

#include <QVariant>

class cRegistry;
struct AppSettingsRecord;

// The settings store: AppSettings from and to the registry, and the shell's folder options that
// the program takes over while it runs.
namespace mSettings {

inline constexpr auto RootKey = "SOFTWARE\\Duopane 1.7\\";

QString CurrentVersionText();
QString DefaultFontName();

void LoadSettings();
bool ReadSettings(platform::registry::HKEY hive);
// Writes the settings record to one hive; an empty panel folder leaves the stored one as it is.
void WriteSettings(platform::registry::HKEY hive);
// The settings at shutdown: the user's hive only. The machine's holds the administrator's defaults.
void SaveSettings();
// The administrator's defaults for new users, into the machine hive: the look of the panels and
// the folder options, never a user's folders, window or mail. False when this process may not.
bool WriteMachineDefaults(const AppSettingsRecord& defaults);

void ReadFolderOptions();
void ApplyFolderOptions(qint32 openOneClick, qint32 underline, qint32 disableWebView);
void RestoreFolderOptions();

QVariant ReadValue(cRegistry& reg, platform::registry::HKEY hive, const QString& subKey, const QString& name,
                   quint32 type, const QVariant& def);
void WriteValue(cRegistry& reg, platform::registry::HKEY hive, const QString& subKey, const QString& name,
                quint32 type, const QVariant& value);

} // namespace mSettings
