#include "archiver/engine/ArchiverDrivers.h"

#include "archiver/engine/ArchiverState.h"
#include "archiver/engine/cUnARJ.h"
#include "archiver/engine/cUnCab.h"
#include "archiver/engine/cUnLHA.h"
#include "archiver/engine/cUnRAR.h"
#include "archiver/engine/cUnTar.h"
#include "archiver/engine/cUnZip.h"

std::unique_ptr<cArchiverDriver> CreateArchiverDriver(qint32 kind)
{
    switch (kind) {
    case ArchiverKind::Zip:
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
    case ArchiverKind::Tar:
        return std::make_unique<cUnTar>();
    default:
        return nullptr;
    }
}
