/*
 * Tests where the archiver keeps its enabled-kinds mask and its recent unpack folders. The mask
 * reads -1 until saved, and falls back to the machine branch of the registry when the user has
 * none of their own. The folder list puts the newest first, moves a repeated folder to the front
 * instead of listing it twice, and keeps at most eight.
 */
#include "archiver/engine/ArchiverSettings.h"

#include "common/cRegistry.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

namespace {

cRegistry machineSetting()
{
    cRegistry registry;
    // Points at the machine branch's DWORD value, which the tests read or write through this
    // object.
    registry.ClassKey = platform::registry::HKEY_LOCAL_MACHINE;
    registry.SectionKey = QStringLiteral("SOFTWARE\\Duopane 1.7\\Config");
    registry.ValueKey = QStringLiteral("ArchiverSetting");
    registry.ValueType = platform::registry::REG_DWORD;
    return registry;
}

TEST(ArchiverSettings, EverythingEnabledUntilSaved)
{
    // Nothing saved yet reads as -1.
    EXPECT_EQ(ArchiverSettings::LoadEnabledMask(), -1);
    ArchiverSettings::SaveEnabledMask(16 | 512);
    EXPECT_EQ(ArchiverSettings::LoadEnabledMask(), 16 | 512);
    // The user's choice stays the user's: the machine's branch holds the administrator's defaults.
    cRegistry machine = machineSetting();
    // Default is what Value() returns when nothing is stored. Reading -1 shows the user's save did
    // not land in the machine branch.
    machine.Default = -1;
    EXPECT_EQ(machine.Value().toInt(), -1);
}

TEST(ArchiverSettings, MachineBranchWhenTheUserHasNone)
{
    // Saving -1 leaves the user with no mask of their own, so the load falls through to the
    // machine value.
    ArchiverSettings::SaveEnabledMask(-1);
    // The machine hive takes writes only while this flag is set, and it is closed again right
    // after.
    platform::registry::setHiveWritable(platform::registry::HKEY_LOCAL_MACHINE, true);   // as an administrator
    machineSetting().SetValue(1 | 16);
    platform::registry::setHiveWritable(platform::registry::HKEY_LOCAL_MACHINE, false);
    EXPECT_EQ(ArchiverSettings::LoadEnabledMask(), 1 | 16);
}

TEST(ArchiverSettings, TheLastUnpackFoldersComeFirst)
{
    for (const char* folder : {"/a/", "/b/", "/a/", "/c/"})
        ArchiverSettings::RememberUnpackFolder(QString::fromLatin1(folder));
    // The second "/a/" moves to the front instead of appearing twice, giving /c/, /a/, /b/.
    EXPECT_EQ(ArchiverSettings::RecentUnpackFolders(), (QStringList{"/c/", "/a/", "/b/"}));
    for (int i = 0; i < 20; ++i)
        ArchiverSettings::RememberUnpackFolder(QStringLiteral("/many/%1/").arg(i));
    // Twenty more folders overflow the list, so only the eight newest remain, newest first.
    EXPECT_EQ(ArchiverSettings::RecentUnpackFolders().size(), 8);
    EXPECT_EQ(ArchiverSettings::RecentUnpackFolders().first(), "/many/19/");
}

} // namespace
