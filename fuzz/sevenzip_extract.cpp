// Extracting untrusted 7z archives must never crash, hang, exhaust memory or write outside.
#include "fuzz/ArchiveExtractFuzz.h"
#include "platform/archivers/sevenzip32/SevenZipFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static arckit::SevenZipFormat format;
    fuzzExtraction(format, " -x -y $A $T *.*", data, size);
    return 0;
}
