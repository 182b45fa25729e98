#include "platform/ui/sound/SoundService.h"

#include "platform/core/SystemFolders.h"

#include <QLibrary>

namespace platform {
namespace {

// A function of the sound module; null when the module is missing.
template <typename Function>
Function moduleFunction(const char* name)
{
    static QLibrary module(SystemFolder() + QStringLiteral("libduopane-sound.so"));
    return reinterpret_cast<Function>(module.resolve(name));
}

} // namespace

int WaveOutputDeviceCount()
{
    static const auto count = moduleFunction<int (*)()>("duopaneWaveOutputDeviceCount");
    return count ? count() : 0;
}

bool PlaySoundFile(const QString& path)
{
    static const auto play = moduleFunction<bool (*)(const QString&)>("duopanePlaySoundFile");
    return play && play(path);
}

} // namespace platform
