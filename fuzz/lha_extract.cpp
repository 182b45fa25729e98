// Extracting untrusted lha archives must never crash, hang, exhaust memory or write outside.
#include "fuzz/ArchiveExtractFuzz.h"
#include "platform/archivers/unlha32/LhaFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static arckit::LhaFormat format;
    fuzzExtraction(format, "x -m1 $A $T *.*", data, size);
    return 0;
}
