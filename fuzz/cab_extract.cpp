// Extracting untrusted cabinets must never crash, hang, exhaust memory or write outside.
#include "fuzz/ArchiveExtractFuzz.h"
#include "platform/archivers/cab32/CabFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static arckit::CabFormat format;
    fuzzExtraction(format, "-x -o $A $T *.*", data, size);
    return 0;
}
