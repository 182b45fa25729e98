#include "archiver/engine/ArchiverSettings.h"

#include "common/cRegistry.h"

#include <gtest/gtest.h>

namespace {

cRegistry machineSetting()
{
    cRegistry registry;
    registry.ClassKey = platform::registry::HKEY_LOCAL_MACHINE;
    registry.SectionKey = QStringLiteral("SOFTWARE\\Duopane 1.7\\Config");
    registry.ValueKey = QStringLiteral("ArchiverSetting");
    registry.ValueType = platform::registry::REG_DWORD;
    return registry;
}

TEST(ArchiverSettings, EverythingEnabledUntilSaved)
{
    EXPECT_EQ(ArchiverSettings::LoadEnabledMask(), -1);
    ArchiverSettings::SaveEnabledMask(16 | 512);
    EXPECT_EQ(ArchiverSettings::LoadEnabledMask(), 16 | 512);
    EXPECT_EQ(machineSetting().Value().toInt(), 16 | 512);
}

TEST(ArchiverSettings, MachineBranchWhenTheUserHasNone)
{
    ArchiverSettings::SaveEnabledMask(-1);
    machineSetting().SetValue(1 | 16);
    EXPECT_EQ(ArchiverSettings::LoadEnabledMask(), 1 | 16);
}

} // namespace
