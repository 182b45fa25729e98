#include "archiver/engine/ArchiverDrivers.h"

#include "archiver/engine/ArchiverState.h"
#include "archiver/engine/cUn7Zip.h"
#include "archiver/engine/cUnARJ.h"
#include "archiver/engine/cUnCab.h"
#include "archiver/engine/cUnIso.h"
#include "archiver/engine/cUnLHA.h"
#include "archiver/engine/cUnRAR.h"
#include "archiver/engine/cUnTar.h"
#include "archiver/engine/cUnZip.h"

namespace {

// The TAR library reads the compressors and the package formats besides the TAR family, and packs
// tar.xz and tar.zst.
bool ofTarLibrary(qint32 kind)
{
    constexpr qint32 tarKinds = ArchiverKind::TarLibraryKinds | ArchiverKind::PackTarXz | ArchiverKind::PackTarZst;
    return kind != 0 && (kind & (kind - 1)) == 0 && (kind & tarKinds) != 0;
}

} // namespace

std::unique_ptr<cArchiverDriver> CreateArchiverDriver(qint32 kind)
{
    if (ofTarLibrary(kind))
        return std::make_unique<cUnTar>();
    switch (kind) {
    case ArchiverKind::Zip:
    case ArchiverKind::ZipNamed:
        return std::make_unique<cUnZip>();
    case ArchiverKind::Rar:
        return std::make_unique<cUnRAR>();
    case ArchiverKind::Arj:
        return std::make_unique<cUnARJ>();
    case ArchiverKind::Lha:
    case ArchiverKind::PackLha:
        return std::make_unique<cUnLHA>();
    case ArchiverKind::Cab:
    case ArchiverKind::PackCab:
        return std::make_unique<cUnCab>();
    case ArchiverKind::SevenZip:
    case ArchiverKind::Pack7z:
        return std::make_unique<cUn7Zip>();
    case ArchiverKind::Iso:
        return std::make_unique<cUnIso>();
    default:
        return nullptr;
    }
}
