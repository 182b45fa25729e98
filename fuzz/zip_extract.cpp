// Extracting untrusted zip archives must never crash, hang, exhaust memory or write outside.
#include "fuzz/ArchiveExtractFuzz.h"
#include "platform/archivers/unzip32/ZipFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static arckit::ZipFormat format;
    fuzzExtraction(format, "-x -o $A $T *.*", data, size);
    return 0;
}
