// Extracting untrusted rar archives must never crash, hang, exhaust memory or write outside.
#include "fuzz/ArchiveExtractFuzz.h"
#include "platform/archivers/unrar32/RarFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static arckit::RarFormat format;
    fuzzExtraction(format, "-x -y $A $T *.*", data, size);
    return 0;
}
