// Extracting untrusted cpio archives (and what the TAR library reads besides) must never crash,
// hang, exhaust memory or write outside; seed it with cpio archives.
#include "fuzz/ArchiveExtractFuzz.h"
#include "platform/archivers/tar32/TarFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static arckit::TarFormat format;
    fuzzExtraction(format, " xvfo $A $T *.*", data, size);
    return 0;
}
