/*
 * Tests how mSettings loads and writes the settings record against the registry emulation's user
 * hive (HKEY_CURRENT_USER) and machine hive (HKEY_LOCAL_MACHINE). The helpers put and get write
 * and read single values under mSettings::RootKey plus a subkey; put opens the machine hive for
 * writing only for the length of its own write. Most tests reset AppSettings(), store values, call
 * LoadSettings, ReadSettings or WriteSettings, and compare fields or stored values. The folder
 * option tests write Explorer values, apply the program's options over them and then restore the
 * saved ones.
 */
#include "app/AppSettings.h"
#include "app/fMain.h"
#include "app/mSettings.h"
#include "common/cRegistry.h"
#include "platform/registry/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace platform::registry;

namespace {

// The machine's hive is written as an administrator would set defaults.
void put(HKEY hive, const QString& sub, const QString& name, const QVariant& value)
{
    // Strings are stored as REG_SZ and anything else as REG_DWORD; the machine hive is made
    // writable only when it is the target and closed again right after.
    cRegistry reg;
    setHiveWritable(HKEY_LOCAL_MACHINE, hive == HKEY_LOCAL_MACHINE);
    mSettings::WriteValue(reg, hive, QString::fromLatin1(mSettings::RootKey) + sub, name,
                          value.typeId() == QMetaType::QString ? REG_SZ : REG_DWORD, value);
    setHiveWritable(HKEY_LOCAL_MACHINE, false);
}

QByteArray machineHiveFile()
{
    // The raw bytes of the machine hive's file, or "<no file>" when it does not exist, so a before
    // and after comparison catches any write, including the file's creation.
    QFile file(hivePath(HKEY_LOCAL_MACHINE));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

QVariant get(HKEY hive, const QString& sub, const QString& name)
{
    cRegistry reg;
    // Values are read as REG_DWORD with the default "<missing>", which tests use to show that a
    // value was never written.
    return mSettings::ReadValue(reg, hive, QString::fromLatin1(mSettings::RootKey) + sub, name, REG_DWORD,
                                QStringLiteral("<missing>"));
}

void completeCopy(HKEY hive, const QString& version, qint32 fontSize)
{
    // The version at the root plus one value in each of Config, Panels and Windows make the hive
    // hold a full copy.
    put(hive, "", "Version", version);
    put(hive, "Config", "FontSize", fontSize);
    put(hive, "Panels", "StyleL", 3);
    put(hive, "Windows", "Width", 9000);
}

} // namespace

TEST(Settings, FreshUserGetsTheDefaults)
{
    AppSettings() = {};
    mSettings::LoadSettings();
    const AppSettingsRecord& s = AppSettings();
    EXPECT_EQ(s.StoredVersion, "");
    EXPECT_EQ(s.CurrentVersion, "Version 1.7.0.4");
    EXPECT_EQ(s.PanelForeColor, 0);
    EXPECT_EQ(s.PanelBackColor, 0xFFFFFF);
    EXPECT_EQ(s.FontName, mSettings::DefaultFontName());
    EXPECT_EQ(s.FontSize, 8);
    EXPECT_EQ(s.DisableWebView, 1);
    EXPECT_EQ(s.OpenOneClick, 0);
    EXPECT_EQ(s.Underline, 1);
    EXPECT_EQ(s.SplitFactor, 50);
    EXPECT_EQ(s.Width, 0);
    EXPECT_EQ(s.WindowState, 0);
}

TEST(Settings, MachineCopyStandsInForAMissingUserCopy)
{
    AppSettings() = {};
    // Only the machine holds a copy, so LoadSettings takes its version, its font size and its
    // StyleL value of 3 into Style[0].
    completeCopy(HKEY_LOCAL_MACHINE, "Version 1.7.0.4", 12);
    mSettings::LoadSettings();
    EXPECT_EQ(AppSettings().StoredVersion, "Version 1.7.0.4");
    EXPECT_EQ(AppSettings().FontSize, 12);
    EXPECT_EQ(AppSettings().Style[0], 3);
}

TEST(Settings, PartialUserCopyIsOverwrittenButKeepsItsBounds)
{
    AppSettings() = {};
    put(HKEY_CURRENT_USER, "Config", "FontSize", 14);
    put(HKEY_CURRENT_USER, "Windows", "Left", 1500);
    put(HKEY_CURRENT_USER, "Windows", "Width", 12000);
    // The user's copy has no Version, so the machine's copy is read over it: FontSize 14 becomes
    // 10 and Width 12000 becomes 9000, while Left 1500 stays because the machine has no Left.
    completeCopy(HKEY_LOCAL_MACHINE, "Version 1.6.0.0", 10);
    mSettings::LoadSettings();
    const AppSettingsRecord& s = AppSettings();
    EXPECT_EQ(s.FontSize, 10) << "the machine's copy overwrites field by field";
    EXPECT_EQ(s.Left, 1500) << "bounds the machine lacks survive";
    EXPECT_EQ(s.Width, 9000);
    EXPECT_EQ(s.StoredVersion, "Version 1.6.0.0");
}

TEST(Settings, StoredTextsAreTrimmedAndCutAtNul)
{
    AppSettings() = {};
    // Reading cuts a text at its first NUL and trims the spaces around it.
    put(HKEY_CURRENT_USER, "Config", "FontName", QString("Arial") + QChar(0) + "garbage");
    put(HKEY_CURRENT_USER, "Panels", "FolderL", "  /tmp/x  ");
    mSettings::ReadSettings(HKEY_CURRENT_USER);
    EXPECT_EQ(AppSettings().FontName, "Arial");
    EXPECT_EQ(AppSettings().Folder[0], "/tmp/x");
}

// The window, its panels' folders and its state go to the user's hive; the machine's hive, which
// new users start from, is not touched, also by a process running as root (as the tests do).
TEST(Settings, AMaximizedWindowIsStoredInTheUsersHiveOnly)
{
    // Unless the process could write the machine hive, the unchanged file below would prove
    // nothing.
    ASSERT_TRUE(CanWriteMachineDefaults()) << "run as root, the machine's hive could be written";
    AppSettings() = {};
    // CurrentVersion is set so SaveSettings has a version to store.
    AppSettings().CurrentVersion = mSettings::CurrentVersionText();
    AppSettings().SplitFactor = 37;
    const QByteArray machineBefore = machineHiveFile();
    fMain window;
    window.setGeometry(40, 30, 800, 600);
    window.show();
    window.showMaximized();
    QCoreApplication::processEvents();
    window.SaveSettings();
    EXPECT_EQ(get(HKEY_CURRENT_USER, "Windows", "WindowState"), 2);
    // The stored width is the normal, unmaximized width times 15; a normal width of 800 would be
    // stored as 12000.
    EXPECT_EQ(get(HKEY_CURRENT_USER, "Windows", "Width").toInt(), window.normalGeometry().width() * 15);
    EXPECT_EQ(get(HKEY_CURRENT_USER, "Windows", "SplitFactor"), 37);
    EXPECT_EQ(get(HKEY_CURRENT_USER, "", "Version"), "Version 1.7.0.4");
    EXPECT_EQ(machineHiveFile(), machineBefore);
    window.hide();
}

// An administrator's defaults: the look and the folder options, never a user's folders or window;
// afterwards the machine's hive is closed again.
TEST(Settings, MachineDefaultsHoldTheLookAndNothingOfAUsers)
{
    AppSettingsRecord defaults;
    defaults.PanelBackColor = 0x00C0FFFF;
    defaults.FontName = QStringLiteral("DejaVu Sans");
    defaults.FontSize = 11;
    defaults.Style[0] = 1;
    defaults.Tree[1] = 1;
    // The folder and width are set only to show that WriteMachineDefaults leaves them out.
    defaults.Folder[0] = QStringLiteral("/root/secret/");
    defaults.Width = 12000;
    ASSERT_TRUE(mSettings::WriteMachineDefaults(defaults));
    EXPECT_EQ(get(HKEY_LOCAL_MACHINE, "Config", "PanelBackColor"), 0x00C0FFFF);
    EXPECT_EQ(get(HKEY_LOCAL_MACHINE, "Config", "FontSize"), 11);
    EXPECT_EQ(get(HKEY_LOCAL_MACHINE, "Panels", "StyleL"), 1);
    EXPECT_EQ(get(HKEY_LOCAL_MACHINE, "Panels", "TreeR"), 1);
    EXPECT_EQ(get(HKEY_LOCAL_MACHINE, "Panels", "FolderL"), "<missing>");
    // Width is only checked to differ from 12000, so any value already stored passes.
    EXPECT_NE(get(HKEY_LOCAL_MACHINE, "Windows", "Width"), 12000);
    const QByteArray written = machineHiveFile();
    AppSettings().Folder[0] = QStringLiteral("/root/secret/");
    // Once the defaults are written the machine hive is closed, so this write must leave the
    // file's bytes as they were.
    mSettings::WriteSettings(HKEY_LOCAL_MACHINE);
    EXPECT_EQ(machineHiveFile(), written) << "the machine's hive is closed once the defaults are written";
}

// What the panels looked like comes back: the tree shown or not, the sort column and order.
TEST(Settings, TreeAndSortOfEachPanelComeBack)
{
    AppSettings() = {};
    AppSettingsRecord& s = AppSettings();
    s.Tree[0] = 1;
    s.SortColumn[1] = 3;
    s.SortOrder[1] = 1;
    // Round trip: the record is written, reset and read back; Tree[1] is 0 from the reset.
    mSettings::WriteSettings(HKEY_CURRENT_USER);
    AppSettings() = {};
    mSettings::ReadSettings(HKEY_CURRENT_USER);
    EXPECT_EQ(AppSettings().Tree[0], 1);
    EXPECT_EQ(AppSettings().Tree[1], 0);
    EXPECT_EQ(AppSettings().SortColumn[1], 3);
    EXPECT_EQ(AppSettings().SortOrder[1], 1);
}

TEST(Settings, RecordIsWrittenAsItStandsAndAnEmptyFolderKeepsTheStoredOne)
{
    // The record's Folder[1] stays empty, so the FolderR stored here must survive the write while
    // every other field is written as it stands.
    put(HKEY_CURRENT_USER, "Panels", "FolderR", "/stored/right");
    AppSettings() = {};
    AppSettingsRecord& s = AppSettings();
    s.Folder[0] = "/now/left";
    s.Style[1] = 3;
    s.WindowState = 2;
    s.Width = 12345;
    mSettings::WriteSettings(HKEY_CURRENT_USER);
    EXPECT_EQ(get(HKEY_CURRENT_USER, "Panels", "FolderL"), "/now/left");
    EXPECT_EQ(get(HKEY_CURRENT_USER, "Panels", "FolderR"), "/stored/right");
    EXPECT_EQ(get(HKEY_CURRENT_USER, "Panels", "StyleR"), 3);
    EXPECT_EQ(get(HKEY_CURRENT_USER, "Windows", "WindowState"), 2);
    EXPECT_EQ(get(HKEY_CURRENT_USER, "Windows", "Width"), 12345);
}

TEST(Settings, FolderOptionsAreTakenOverAndRestored)
{
    cRegistry reg;
    const QString explorer = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\";
    const QByteArray shellState("\x24\x00\x00\x00\x20\x20\x00\x00", 8);
    mSettings::WriteValue(reg, HKEY_CURRENT_USER, explorer, "ShellState", REG_BINARY, shellState);
    mSettings::WriteValue(reg, HKEY_CURRENT_USER, explorer, "IconUnderline", REG_BINARY, QByteArray("\x03", 1));

    // ReadFolderOptions saves the current Explorer values before ApplyFolderOptions changes them;
    // RestoreFolderOptions puts the saved values back.
    mSettings::ReadFolderOptions();
    mSettings::ApplyFolderOptions(1, 2, 1);
    const QByteArray applied = mSettings::ReadValue(reg, HKEY_CURRENT_USER, explorer, "ShellState", REG_BINARY, {}).toByteArray();
    // The size is checked before bytes 4 and 5 are indexed.
    ASSERT_EQ(applied.size(), 8);
    EXPECT_EQ(applied[4] & 0x20, 0) << "single click opens";
    EXPECT_EQ(applied[5] & 0x20, 0) << "web view off";
    EXPECT_EQ(mSettings::ReadValue(reg, HKEY_CURRENT_USER, explorer, "IconUnderline", REG_BINARY, {}).toByteArray(),
              QByteArray("\x02", 1));
    EXPECT_EQ(mSettings::ReadValue(reg, HKEY_CURRENT_USER, explorer + "Advanced", "WebView", REG_DWORD, 9), 0);
    EXPECT_EQ(mSettings::ReadValue(reg, HKEY_CURRENT_USER, explorer + "Advanced", "ClassicViewState", REG_DWORD, 9), 1);

    mSettings::RestoreFolderOptions();
    EXPECT_EQ(mSettings::ReadValue(reg, HKEY_CURRENT_USER, explorer, "ShellState", REG_BINARY, {}).toByteArray(), shellState);
    EXPECT_EQ(mSettings::ReadValue(reg, HKEY_CURRENT_USER, explorer, "IconUnderline", REG_BINARY, {}).toByteArray(),
              QByteArray("\x03", 1));
    EXPECT_EQ(mSettings::ReadValue(reg, HKEY_CURRENT_USER, explorer + "Advanced", "WebView", REG_DWORD, 9), -1)
        << "a value missing at start is written back as -1";
}

TEST(Settings, ShortShellStateIsLeftAlone)
{
    cRegistry reg;
    const QString explorer = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\";
    // A 2-byte ShellState is too short to hold bytes 4 and 5, and ApplyFolderOptions must leave it
    // unchanged.
    mSettings::WriteValue(reg, HKEY_CURRENT_USER, explorer, "ShellState", REG_BINARY, QByteArray("\x24\x00", 2));
    mSettings::ReadFolderOptions();
    mSettings::ApplyFolderOptions(0, 1, 0);
    EXPECT_EQ(mSettings::ReadValue(reg, HKEY_CURRENT_USER, explorer, "ShellState", REG_BINARY, {}).toByteArray(),
              QByteArray("\x24\x00", 2));
}
