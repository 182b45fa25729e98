// The archiver's settings window over the enabled mask in the registry: boxes follow the libraries
// found and the effective mask; OK stores the checked kinds, Cancel keeps what was stored.
#include "archiver/ArcConfig.h"

#include "archiver/engine/ArchiverSettings.h"
#include "archiver/engine/ArchiverState.h"
#include "common/cRegistry.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestEnvironment.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace duopane::test;

namespace {

// Links a check box's object name to the kind bit it controls, the library that must be present
// for that kind, and the caption text shown before the library's version.
struct BoxRow {
    const char* box;
    qint32 bit;
    const char* library;
    const char* caption;
};

// Several rows share one library. Tar32.dll backs eleven of them, so leaving it out disables all
// eleven boxes at once.
const BoxRow rows[] = {
    {"chkPacker_0", ArchiverKind::PackZip, "InfoZip32.dll", "ZIP "},
    {"chkPacker_1", ArchiverKind::PackLha, "UnLha32.dll", "LHA "},
    {"chkPacker_2", ArchiverKind::PackCab, "Cab32.dll", "CAB "},
    {"chkUnPacker_0", ArchiverKind::Zip, "UnZip32.dll", "ZIP "},
    {"chkUnPacker_1", ArchiverKind::Rar, "UnRAR32.dll", "RAR "},
    {"chkUnPacker_2", ArchiverKind::Arj, "UnArj32j.dll", "ARJ "},
    {"chkUnPacker_3", ArchiverKind::Lha, "UnLha32.dll", "LHA "},
    {"chkUnPacker_4", ArchiverKind::Cab, "Cab32.dll", "CAB "},
    {"chkUnPacker_5", ArchiverKind::Tar, "Tar32.dll", "TAR "},
    {"chkUnPacker_6", ArchiverKind::Ace, "UnAce.dll", "ACE "},
    {"chkPacker_3", ArchiverKind::Pack7z, "7-zip32.dll", "7Z "},
    {"chkPacker_4", ArchiverKind::PackTarXz, "Tar32.dll", "TAR.XZ "},
    {"chkPacker_5", ArchiverKind::PackTarZst, "Tar32.dll", "TAR.ZST "},
    {"chkUnPacker_7", ArchiverKind::SevenZip, "7-zip32.dll", "7-ZIP "},
    {"chkUnPacker_8", ArchiverKind::Xz, "Tar32.dll", "XZ/LZMA "},
    {"chkUnPacker_9", ArchiverKind::Zstd, "Tar32.dll", "ZSTD "},
    {"chkUnPacker_10", ArchiverKind::Lz4, "Tar32.dll", "LZ4 "},
    {"chkUnPacker_11", ArchiverKind::Lzip, "Tar32.dll", "LZIP "},
    {"chkUnPacker_12", ArchiverKind::Iso, "UnIso32.dll", "ISO "},
    {"chkUnPacker_13", ArchiverKind::Cpio, "Tar32.dll", "CPIO "},
    {"chkUnPacker_14", ArchiverKind::Ar, "Tar32.dll", "AR/DEB "},
    {"chkUnPacker_15", ArchiverKind::Rpm, "Tar32.dll", "RPM "},
    {"chkUnPacker_16", ArchiverKind::Xar, "Tar32.dll", "XAR "},
    {"chkUnPacker_17", ArchiverKind::ZipNamed, "UnZip32.dll", "ZIP (JAR, DOCX...) "},
};

class ArcConfigTest : public ::testing::Test {
protected:
    void SetUp() override { install({}); }
    // The window is destroyed before the prompt check, and the global archiver state is reset to a
    // default ArchiverState so no library or mask carries into the next test.
    void TearDown() override
    {
        window.reset();
        EXPECT_TRUE(prompt().allAnswered());
        TheArchiverState() = ArchiverState();
    }
    // Every library is found except the missing ones; the mask is loaded as at start-up.
    void install(const QStringList& missing)
    {
        ArchiverState& state = TheArchiverState();
        state.libraryVersions.clear();
        state.availableMask = 0;
        for (const BoxRow& r : rows) {
            const bool present = !missing.contains(QLatin1String(r.library));
            state.libraryVersions[QLatin1String(r.library)] = present ? QStringLiteral("1.7.0.0") : QString();
            if (present)
                state.availableMask |= r.bit;
        }
        // Reloading from the registry means a mask stored by an earlier OK or SaveEnabledMask is
        // the one the window sees.
        state.enabledMask = ArchiverSettings::LoadEnabledMask();
    }
    void openWindow()
    {
        window = std::make_unique<arcvault::fConfig>();
        window->show();
    }
    // Looks the box up by object name and returns nullptr if there is no such box, which the test
    // guards with ASSERT_TRUE.
    QCheckBox* box(const char* name) { return window->findChild<QCheckBox*>(QLatin1String(name)); }
    void press(const char* name)
    {
        // After either button is clicked, the window must be hidden.
        window->findChild<QPushButton*>(QLatin1String(name))->click();
        EXPECT_FALSE(window->isVisible());
    }

    std::unique_ptr<arcvault::fConfig> window;
};

TEST_F(ArcConfigTest, FirstStartOffersAndChecksEveryKindFound)
{
    install({QStringLiteral("UnAce.dll")});
    openWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Archiver Configuration"));
    for (const BoxRow& r : rows) {
        QCheckBox* b = box(r.box);
        ASSERT_TRUE(b) << r.box;
        const bool present = r.bit != ArchiverKind::Ace;
        EXPECT_EQ(b->text(), QLatin1String(r.caption) + (present ? QStringLiteral("1.7.0.0") : QString())) << r.box;
        EXPECT_EQ(b->isEnabled(), present) << r.box;
        EXPECT_EQ(b->isChecked(), present) << r.box;
    }
}

TEST_F(ArcConfigTest, AMissingLibrarysKindIsClearedByOKAndStaysOffOnceInstalled)
{
    install({QStringLiteral("UnRAR32.dll")});
    openWindow();
    EXPECT_FALSE(box("chkUnPacker_1")->isEnabled());
    EXPECT_FALSE(box("chkUnPacker_1")->isChecked());
    press("cmdOK");
    const qint32 stored = ArchiverSettings::LoadEnabledMask();
    // The Rar box was disabled and unchecked, so OK stores every packer and unpacker bit except
    // Rar.
    EXPECT_EQ(stored, (ArchiverKind::Packers | ArchiverKind::Unpackers) & ~ArchiverKind::Rar);
    EXPECT_EQ(TheArchiverState().enabledMask, stored);

    // With the library now found, the stored mask still lacks Rar. So Rar stays out of the
    // effective mask and its box is enabled but unchecked.
    install({});
    EXPECT_FALSE(TheArchiverState().effectiveMask() & ArchiverKind::Rar);
    openWindow();
    EXPECT_TRUE(box("chkUnPacker_1")->isEnabled());
    EXPECT_FALSE(box("chkUnPacker_1")->isChecked());
    // Turns Rar on and the CAB packer off. After OK, the stored mask is everything except PackCab.
    box("chkUnPacker_1")->click();
    box("chkPacker_2")->click();
    press("cmdOK");
    EXPECT_EQ(ArchiverSettings::LoadEnabledMask(), (ArchiverKind::Packers | ArchiverKind::Unpackers) & ~ArchiverKind::PackCab);
    EXPECT_TRUE(TheArchiverState().effectiveMask() & ArchiverKind::Rar);
    EXPECT_FALSE(TheArchiverState().effectiveMask() & ArchiverKind::PackCab);
}

// A mask stored before the newer kinds existed keeps its bits, and the newer kinds start on; once
// stored again, a newer kind turned off stays off.
TEST_F(ArcConfigTest, AnOldMaskKeepsItsBitsAndTurnsTheNewKindsOn)
{
    // Writes the mask straight into the registry as a DWORD under the Config key, without going
    // through SaveEnabledMask.
    cRegistry old;
    old.ClassKey = platform::registry::HKEY_CURRENT_USER;
    old.SectionKey = QStringLiteral("SOFTWARE\\Duopane 1.7\\Config");
    old.ValueKey = QStringLiteral("ArchiverSetting");
    old.ValueType = platform::registry::REG_DWORD;
    old.SetValue(0x7F7 & ~ArchiverKind::Rar);
    const qint32 loaded = ArchiverSettings::LoadEnabledMask();
    EXPECT_FALSE(loaded & ArchiverKind::Rar);
    // Within the bits that were written, the loaded mask matches them exactly. The newer kinds
    // checked next come out set.
    EXPECT_EQ(loaded & 0x7F7, 0x7F7 & ~ArchiverKind::Rar);
    for (const qint32 bit : {ArchiverKind::SevenZip, ArchiverKind::Iso, ArchiverKind::ZipNamed, ArchiverKind::Pack7z,
             ArchiverKind::PackTarZst})
        EXPECT_TRUE(loaded & bit) << bit;
    install({});
    openWindow();
    EXPECT_TRUE(box("chkUnPacker_7")->isChecked());
    EXPECT_FALSE(box("chkUnPacker_1")->isChecked());
    // ZipNamed starts checked, so this click clears it. After OK, ZipNamed stays off while
    // SevenZip stays on.
    box("chkUnPacker_17")->click();
    press("cmdOK");
    EXPECT_FALSE(ArchiverSettings::LoadEnabledMask() & ArchiverKind::ZipNamed);
    EXPECT_TRUE(ArchiverSettings::LoadEnabledMask() & ArchiverKind::SevenZip);
}

TEST_F(ArcConfigTest, CancelKeepsTheStoredAndTheEffectiveMask)
{
    // Stores PackZip, Zip and Tar, then removes Tar32.dll. The effective mask therefore drops Tar
    // and is PackZip|Zip, while the stored mask still holds all three.
    ArchiverSettings::SaveEnabledMask(ArchiverKind::PackZip | ArchiverKind::Zip | ArchiverKind::Tar);
    install({QStringLiteral("Tar32.dll")});
    const qint32 effective = TheArchiverState().effectiveMask();
    EXPECT_EQ(effective, ArchiverKind::PackZip | ArchiverKind::Zip);
    openWindow();
    // Clicking the ZIP and ARJ unpacker boxes changes them. Cancel must then leave both the stored
    // and the effective mask as they were.
    box("chkUnPacker_0")->click();
    box("chkUnPacker_2")->click();
    press("cmdCancel");
    EXPECT_EQ(ArchiverSettings::LoadEnabledMask(), ArchiverKind::PackZip | ArchiverKind::Zip | ArchiverKind::Tar);
    EXPECT_EQ(TheArchiverState().effectiveMask(), effective);
}

} // namespace

namespace {

TEST_F(ArcConfigTest, Screenshot)
{
    install({QStringLiteral("UnAce.dll")});
    openWindow();
    // Renders the window as it looks with ACE missing. A null image means nothing was drawn.
    const QImage shot = window->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // Every box shows its whole caption.
    for (QCheckBox* b : window->findChildren<QCheckBox*>())
        EXPECT_GE(b->width(), b->sizeHint().width()) << qPrintable(b->objectName());
    // Creates the screenshots folder first, because QImage::save does not create folders.
    QDir().mkpath(buildDir() + QStringLiteral("/screenshots"));
    EXPECT_TRUE(shot.save(buildDir() + QStringLiteral("/screenshots/archiver-settings.png")));
}

} // namespace
