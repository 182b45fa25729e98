// Sounds: the audio stack loads with the first sound, not with the program, and a sound that
// cannot play says so.
#include "platform/ui/sound/SoundService.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

bool mapped(const char* library)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

TEST(SoundService, TheAudioStackLoadsWithTheFirstSound)
{
    EXPECT_FALSE(mapped("libQt6Multimedia"));
    EXPECT_GE(platform::WaveOutputDeviceCount(), 0);
    EXPECT_TRUE(mapped("libduopane-sound.so"));
    EXPECT_TRUE(mapped("libQt6Multimedia"));
}

TEST(SoundService, AMissingFileDoesNotPlay)
{
    QTemporaryDir dir;
    EXPECT_FALSE(platform::PlaySoundFile(dir.filePath(QStringLiteral("none.wav"))));
    EXPECT_FALSE(platform::PlaySoundFile(QString()));
}

} // namespace
