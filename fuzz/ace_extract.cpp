// Extracting untrusted ACE archives member by member, as the driver does, must never crash,
// hang, exhaust memory or write outside.
#include "fuzz/ArchiveExtractFuzz.h"
#include "platform/archivers/ArchiverApi.h"

extern "C" ArcHandle ACEOpenArchive(AceOpenRecord* open);
extern "C" int ACEReadHeader(ArcHandle handle, AceHeaderRecord* header);
extern "C" int ACEProcessFile(ArcHandle handle, int operation, const char* destination);
extern "C" int ACECloseArchive(ArcHandle handle);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Created once and reused for every run; only the target below it is emptied after each input.
    static const FuzzExtractFolder folder;
    folder.write(data, size);
    const QByteArray archive = folder.archive();
    AceOpenRecord open {archive.constData(), 1, 0, {}};
    const ArcHandle handle = ACEOpenArchive(&open);
    // A zero handle means the library would not open the input, so the run ends there.
    if (handle == 0)
        return 0;
    AceHeaderRecord header;
    // Reads headers until ACEReadHeader returns non-zero. Each member is extracted with operation
    // 2 to a path built from its own stored name, which is passed on unchanged.
    while (ACEReadHeader(handle, &header) == 0) {
        const QByteArray destination = folder.target() + '/' + QByteArray(header.fileName);
        // The result is ignored, so one failing member does not stop the rest.
        ACEProcessFile(handle, 2, destination.constData());
    }
    ACECloseArchive(handle);
    // The target is emptied only after the archive is closed.
    folder.empty();
    return 0;
}
