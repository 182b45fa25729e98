/*
 * Each function is looked up in the sound module once, on its first call, and kept in a static
 * pointer; a missing module or symbol makes the calls report zero devices or false.
 */
#include "platform/ui/sound/SoundService.h"

#include "platform/core/ModuleFunction.h"

namespace platform {
namespace {

QFunctionPointer soundFunction(const char* name)
{
    return ModuleFunction(QStringLiteral("libduopane-sound.so"), name);
}

} // namespace

int WaveOutputDeviceCount()
{
    static const auto count = reinterpret_cast<int (*)()>(soundFunction("duopaneWaveOutputDeviceCount"));
    return count ? count() : 0;
}

bool PlaySoundFile(const QString& path)
{
    static const auto play = reinterpret_cast<bool (*)(const QString&)>(soundFunction("duopanePlaySoundFile"));
    return play && play(path);
}

} // namespace platform
