/*
 * Keeps the program's settings in one process-wide record and moves it to and from the registry
 * through a cRegistry, one selected value at a time. LoadSettings fills the record from the user's
 * hive and falls back to the machine's when a section is missing. SaveSettings writes the record
 * back to the user's hive, and WriteMachineDefaults writes only the shared look to the machine
 * hive. The shell's folder options are read once by ReadFolderOptions, changed by
 * ApplyFolderOptions and put back from the first copy by RestoreFolderOptions, so the read must
 * come before the other two.
 */
#include "app/mSettings.h"

#include "app/AppSettings.h"
#include "common/cRegistry.h"
#include "common/mmFile.h"
#include "platform/registry/Registry.h"

#include <QCoreApplication>
#include <QFontDatabase>

using namespace platform::registry;

// A function-local static, built on first use; every call returns the same record.
AppSettingsRecord& AppSettings()
{
    static AppSettingsRecord record;
    return record;
}

namespace mSettings {
namespace {

constexpr auto ExplorerKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\";
constexpr auto AdvancedKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced";
constexpr char PanelLetter[2] = {'L', 'R'};

// Each option is kept twice: as first read (initial) and as changed by this program (working). The
// numbers are -1 before ReadFolderOptions runs and when the stored value is absent.
struct FolderOptions {
    QByteArray initialShellState, workingShellState;
    QByteArray initialIconUnderline, workingIconUnderline;
    qint32 initialWebView = -1;
    qint32 initialClassicViewState = -1;
};

FolderOptions& folderOptions()
{
    static FolderOptions options;
    return options;
}

// Appends a sub-key to RootKey: "Config" gives RootKey followed by "Config".
QString section(const char* subKey)
{
    return QString::fromLatin1(RootKey) + QString::fromLatin1(subKey);
}

// Reads a DWORD value, handing def to ReadValue as the default.
qint32 readNumber(cRegistry& reg, HKEY hive, const QString& sub, const char* name, qint32 def)
{
    return ReadValue(reg, hive, sub, QString::fromLatin1(name), REG_DWORD, def).toInt();
}

QString readText(cRegistry& reg, HKEY hive, const QString& sub, const QString& name, const QString& def)
{
    return ReadValue(reg, hive, sub, name, REG_SZ, def).toString();
}

void writeNumber(cRegistry& reg, HKEY hive, const QString& sub, const char* name, qint32 value)
{
    WriteValue(reg, hive, sub, QString::fromLatin1(name), REG_DWORD, value);
}

// Sets or clears one bit of one byte. For example, byte 0x01 with bit 0x20 becomes 0x21 when on is
// true and stays 0x01 when it is false.
void setBit(QByteArray& bytes, int index, char bit, bool on)
{
    if (index >= bytes.size())
        return; // a missing or short value is left as it is
    bytes[index] = on ? char(bytes[index] | bit) : char(bytes[index] & ~bit);
}

} // namespace

// This is the text that WriteSettings stores as "Version", and that IsFirstRun compares with the
// stored one.
QString CurrentVersionText()
{
    // major.minor.0.revision of the running program
    return QStringLiteral("Version %1.%2.0.%3").arg(DUOPANE_VERSION_MAJOR).arg(DUOPANE_VERSION_MINOR).arg(DUOPANE_VERSION_REVISION);
}

// Picks the first of three families, in order of preference, that the font database lists; when
// none is installed, the first name is returned anyway.
QString DefaultFontName()
{
    const QStringList installed = QFontDatabase::families();
    for (const char* name : {"Tahoma", "MS Sans Serif", "Arial"})
        if (installed.contains(QString::fromLatin1(name)))
            return QString::fromLatin1(name);
    return QStringLiteral("Tahoma");
}

namespace {

// Points the cRegistry at one value. ReadValue and WriteValue both go through here, so a cRegistry
// only ever holds the last selection.
void select(cRegistry& reg, HKEY hive, const QString& subKey, const QString& name, quint32 type)
{
    reg.ClassKey = hive;
    reg.SectionKey = subKey;
    reg.ValueKey = name;
    reg.ValueType = type;
}

} // namespace

// String values are trimmed and passed through mmFile::CutAtNul; values of any other type come
// back just as cRegistry gives them.
QVariant ReadValue(cRegistry& reg, HKEY hive, const QString& subKey, const QString& name, quint32 type,
                   const QVariant& def)
{
    select(reg, hive, subKey, name, type);
    reg.Default = def;
    const QVariant value = reg.Value();
    if (type == REG_SZ || type == REG_EXPAND_SZ)
        return mmFile::CutAtNul(value.toString().trimmed());
    return value;
}

void WriteValue(cRegistry& reg, HKEY hive, const QString& subKey, const QString& name, quint32 type,
                const QVariant& value)
{
    select(reg, hive, subKey, name, type);
    reg.SetValue(value); // a failed write changes nothing and shows nothing
}

// The result is false as soon as one of the three sections is missing from this hive. Every value
// is still read after that, and the missing ones take their defaults.
bool ReadSettings(HKEY hive)
{
    AppSettingsRecord& s = AppSettings();
    cRegistry reg;
    bool complete = true;
    for (const char* sub : {"Config", "Windows", "Panels"}) {
        reg.ClassKey = hive;
        reg.SectionKey = section(sub);
        if (!reg.KeyExists()) {
            complete = false;
            break;
        }
    }
    const QString root = QString::fromLatin1(RootKey);
    // With no stored Version, StoredVersion stays empty, so IsFirstRun finds it differs from the
    // current version.
    s.StoredVersion = readText(reg, hive, root, QStringLiteral("Version"), QString());
    s.CurrentVersion = CurrentVersionText();

    const QString config = section("Config");
    s.PanelForeColor = readNumber(reg, hive, config, "PanelForeColor", 0);
    s.PanelBackColor = readNumber(reg, hive, config, "PanelBackColor", 0xFFFFFF);
    s.FontName = mmFile::CutAtNul(readText(reg, hive, config, QStringLiteral("FontName"), DefaultFontName()));
    s.FontSize = readNumber(reg, hive, config, "FontSize", 8);
    s.DisableWebView = readNumber(reg, hive, config, "DisableWebView", 1);
    s.OpenOneClick = readNumber(reg, hive, config, "OpenOneClick", 0);
    s.Underline = readNumber(reg, hive, config, "Underline", 1);

    const QString panels = section("Panels");
    // Index 0 is panel L and index 1 is panel R, so the value names run "StyleL", "StyleR",
    // "FolderL" and so on.
    for (int i = 0; i < 2; ++i) {
        const QChar letter = QChar::fromLatin1(PanelLetter[i]);
        s.Style[i] = ReadValue(reg, hive, panels, QStringLiteral("Style") + letter, REG_DWORD, 0).toInt();
        s.Folder[i] = readText(reg, hive, panels, QStringLiteral("Folder") + letter, QString());
        s.Tree[i] = ReadValue(reg, hive, panels, QStringLiteral("Tree") + letter, REG_DWORD, 0).toInt();
        s.SortColumn[i] = ReadValue(reg, hive, panels, QStringLiteral("SortColumn") + letter, REG_DWORD, 0).toInt();
        s.SortOrder[i] = ReadValue(reg, hive, panels, QStringLiteral("SortOrder") + letter, REG_DWORD, 0).toInt();
    }

    const QString windows = section("Windows");
    s.SplitFactor = readNumber(reg, hive, windows, "SplitFactor", 50);
    // The window placement defaults to what the record already holds. A second read from the
    // machine hive therefore keeps the user's placement wherever the machine hive has no value.
    s.WindowState = readNumber(reg, hive, windows, "WindowState", s.WindowState);
    s.Left = readNumber(reg, hive, windows, "Left", s.Left);
    s.Top = readNumber(reg, hive, windows, "Top", s.Top);
    s.Width = readNumber(reg, hive, windows, "Width", s.Width);
    s.Height = readNumber(reg, hive, windows, "Height", s.Height);
    return complete;
}

// The machine hive is read only when the user's hive lacks a section. That second read sets every
// field again, to the machine's value or to the constant default, except the window placement.
void LoadSettings()
{
    if (!ReadSettings(HKEY_CURRENT_USER))
        ReadSettings(HKEY_LOCAL_MACHINE);
}

namespace {

// The look of the panels and the folder options: what a user's and the machine's copy share.
void writeLook(cRegistry& reg, HKEY hive, const AppSettingsRecord& s)
{
    const QString config = section("Config");
    writeNumber(reg, hive, config, "PanelForeColor", s.PanelForeColor);
    writeNumber(reg, hive, config, "PanelBackColor", s.PanelBackColor);
    WriteValue(reg, hive, config, QStringLiteral("FontName"), REG_SZ, s.FontName);
    writeNumber(reg, hive, config, "FontSize", s.FontSize);
    writeNumber(reg, hive, config, "DisableWebView", s.DisableWebView);
    writeNumber(reg, hive, config, "OpenOneClick", s.OpenOneClick);
    writeNumber(reg, hive, config, "Underline", s.Underline);

    // The panel folders are not part of the look; WriteSettings writes them on its own.
    const QString panels = section("Panels");
    for (int i = 0; i < 2; ++i) {
        const QString letter = QChar::fromLatin1(PanelLetter[i]);
        WriteValue(reg, hive, panels, QStringLiteral("Style") + letter, REG_DWORD, s.Style[i]);
        WriteValue(reg, hive, panels, QStringLiteral("Tree") + letter, REG_DWORD, s.Tree[i]);
        WriteValue(reg, hive, panels, QStringLiteral("SortColumn") + letter, REG_DWORD, s.SortColumn[i]);
        WriteValue(reg, hive, panels, QStringLiteral("SortOrder") + letter, REG_DWORD, s.SortOrder[i]);
    }
}

} // namespace

// The Version is written as CurrentVersion, so after a save IsFirstRun is false on the next start.
void WriteSettings(HKEY hive)
{
    const AppSettingsRecord& s = AppSettings();
    cRegistry reg;
    WriteValue(reg, hive, QString::fromLatin1(RootKey), QStringLiteral("Version"), REG_SZ, s.CurrentVersion);
    writeLook(reg, hive, s);

    const QString panels = section("Panels");
    for (int i = 0; i < 2; ++i) {
        if (!s.Folder[i].isEmpty())
            WriteValue(reg, hive, panels, QStringLiteral("Folder") + QChar::fromLatin1(PanelLetter[i]), REG_SZ, s.Folder[i]);
    }

    const QString windows = section("Windows");
    writeNumber(reg, hive, windows, "SplitFactor", s.SplitFactor);
    writeNumber(reg, hive, windows, "WindowState", s.WindowState);
    writeNumber(reg, hive, windows, "Left", s.Left);
    writeNumber(reg, hive, windows, "Top", s.Top);
    writeNumber(reg, hive, windows, "Width", s.Width);
    writeNumber(reg, hive, windows, "Height", s.Height);
}

void SaveSettings()
{
    WriteSettings(HKEY_CURRENT_USER);
}

bool WriteMachineDefaults(const AppSettingsRecord& defaults)
{
    // machine stays in scope until the function returns, so writeLook's writes all happen while it
    // is open.
    const platform::registry::MachineDefaultsWrite machine;
    if (!machine.isOpen())
        return false;
    cRegistry reg;
    writeLook(reg, HKEY_LOCAL_MACHINE, defaults);
    return true;
}

// Both copies start out equal. ApplyFolderOptions changes only the working copies, and
// RestoreFolderOptions writes the initial ones back. Absent values read as -1 or as an empty
// array.
void ReadFolderOptions()
{
    FolderOptions& o = folderOptions();
    cRegistry reg;
    const QString explorer = QString::fromLatin1(ExplorerKey);
    o.initialWebView = ReadValue(reg, HKEY_CURRENT_USER, QString::fromLatin1(AdvancedKey), QStringLiteral("WebView"), REG_DWORD, -1).toInt();
    o.initialClassicViewState =
        ReadValue(reg, HKEY_CURRENT_USER, QString::fromLatin1(AdvancedKey), QStringLiteral("ClassicViewState"), REG_DWORD, -1).toInt();
    o.initialShellState = ReadValue(reg, HKEY_CURRENT_USER, explorer, QStringLiteral("ShellState"), REG_BINARY, QByteArray()).toByteArray();
    o.workingShellState = o.initialShellState;
    o.initialIconUnderline =
        ReadValue(reg, HKEY_CURRENT_USER, explorer, QStringLiteral("IconUnderline"), REG_BINARY, QByteArray()).toByteArray();
    o.workingIconUnderline = o.initialIconUnderline;
}

// Each call changes the working copies as they currently stand, so calls build on one another. A
// ShellState shorter than six bytes keeps the bytes it lacks unchanged. Byte 0 of IconUnderline
// becomes underline. Bit 0x20 of ShellState byte 4 is set when openOneClick is 0, and the same bit
// of byte 5 is set when disableWebView is 0.
void ApplyFolderOptions(qint32 openOneClick, qint32 underline, qint32 disableWebView)
{
    FolderOptions& o = folderOptions();
    cRegistry reg;
    if (!o.workingIconUnderline.isEmpty())
        o.workingIconUnderline[0] = char(underline);
    setBit(o.workingShellState, 4, 0x20, !openOneClick);
    setBit(o.workingShellState, 5, 0x20, !disableWebView);
    const QString advanced = QString::fromLatin1(AdvancedKey);
    // The two numbers are always opposite: disableWebView 1 writes WebView 0 and ClassicViewState
    // 1.
    writeNumber(reg, HKEY_CURRENT_USER, advanced, "WebView", disableWebView ? 0 : 1);
    writeNumber(reg, HKEY_CURRENT_USER, advanced, "ClassicViewState", disableWebView ? 1 : 0);
    const QString explorer = QString::fromLatin1(ExplorerKey);
    // Both binary values are written even when they are empty.
    WriteValue(reg, HKEY_CURRENT_USER, explorer, QStringLiteral("IconUnderline"), REG_BINARY, o.workingIconUnderline);
    WriteValue(reg, HKEY_CURRENT_USER, explorer, QStringLiteral("ShellState"), REG_BINARY, o.workingShellState);
}

// Writes back exactly what ReadFolderOptions kept, including -1 for a number that was absent and
// an empty array for a binary value that was absent.
void RestoreFolderOptions()
{
    const FolderOptions& o = folderOptions();
    cRegistry reg;
    const QString advanced = QString::fromLatin1(AdvancedKey);
    writeNumber(reg, HKEY_CURRENT_USER, advanced, "WebView", o.initialWebView);
    writeNumber(reg, HKEY_CURRENT_USER, advanced, "ClassicViewState", o.initialClassicViewState);
    const QString explorer = QString::fromLatin1(ExplorerKey);
    WriteValue(reg, HKEY_CURRENT_USER, explorer, QStringLiteral("ShellState"), REG_BINARY, o.initialShellState);
    WriteValue(reg, HKEY_CURRENT_USER, explorer, QStringLiteral("IconUnderline"), REG_BINARY, o.initialIconUnderline);
}

} // namespace mSettings
