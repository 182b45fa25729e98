// Extracting untrusted arj archives must never crash, hang, exhaust memory or write outside.
#include "fuzz/ArchiveExtractFuzz.h"
#include "platform/archivers/unarj32/ArjFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static arckit::ArjFormat format;
    fuzzExtraction(format, "x -y $A $T *.*", data, size);
    return 0;
}
