// Extracting untrusted ISO 9660 images (Joliet, Rock Ridge, links, loops) must never crash, hang,
// exhaust memory or write outside.
#include "fuzz/ArchiveExtractFuzz.h"
#include "platform/archivers/uniso32/IsoFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static arckit::IsoFormat format;
    fuzzExtraction(format, " -x -y $A $T *.*", data, size);
    return 0;
}
