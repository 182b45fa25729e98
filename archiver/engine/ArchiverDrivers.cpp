#include "archiver/engine/ArchiverDrivers.h"

#include "archiver/engine/ArchiverState.h"
#include "archiver/engine/cUnARJ.h"
#include "archiver/engine/cUnAce.h"
#include "archiver/engine/cUnCab.h"
#include "archiver/engine/cUnLHA.h"
#include "archiver/engine/cUnRAR.h"
#include "archiver/engine/cUnTar.h"
#include "archiver/engine/cUnZip.h"

std::unique_ptr<cUnpacker> CreateUnpacker(qint32 kind)
{
    switch (kind) {
    case ArchiverKind::Zip:
        return std::make_unique<cUnZip>();
    case ArchiverKind::Rar:
        return std::make_unique<cUnRAR>();
    case ArchiverKind::Arj:
        return std::make_unique<cUnARJ>();
    case ArchiverKind::Lha:
        return std::make_unique<cUnLHA>();
    case ArchiverKind::Cab:
        return std::make_unique<cUnCab>();
    case ArchiverKind::Tar:
        return std::make_unique<cUnTar>();
    case ArchiverKind::Ace:
        return std::make_unique<cUnAce>();
    default:
        return nullptr;
    }
}

std::unique_ptr<cArchiverDriver> CreateArchiverDriver(qint32 kind)
{
    // The LHA and CAB packers are their unpackers' libraries.
    if (kind == ArchiverKind::PackLha)
        kind = ArchiverKind::Lha;
    else if (kind == ArchiverKind::PackCab)
        kind = ArchiverKind::Cab;
    std::unique_ptr<cUnpacker> unpacker = CreateUnpacker(kind);
    if (!dynamic_cast<cArchiverDriver*>(unpacker.get()))
        return nullptr;
    return std::unique_ptr<cArchiverDriver>(static_cast<cArchiverDriver*>(unpacker.release()));
}
