/*
 * Turns formats into kind bits and kind bits into drivers. A format recognised by name or by
 * content maps to its kind bit. A kind bit picks the unpacker class that reads it, or, for a
 * packer bit, the unpacker of the library that packs it. CreateArchiverDriver builds on
 * CreateUnpacker and keeps only results that are also cArchiverDriver.
 */
#include "archiver/engine/ArchiverDrivers.h"

#include "archiver/engine/ArchiverState.h"
#include "archiver/engine/cUn7Zip.h"
#include "archiver/engine/cUnARJ.h"
#include "archiver/engine/cUnAce.h"
#include "archiver/engine/cUnCab.h"
#include "archiver/engine/cUnIso.h"
#include "archiver/engine/cUnLHA.h"
#include "archiver/engine/cUnRAR.h"
#include "archiver/engine/cUnTar.h"
#include "archiver/engine/cUnZip.h"
#include "platform/archive/ArchiveSignature.h"

#include <utility>

namespace {

// The kind bit of a format told by name or by content.
qint32 kindOfFormat(platform::ArchiveFormat format)
{
    using F = platform::ArchiveFormat;
    namespace K = ArchiverKind;
    static constexpr std::pair<F, qint32> kinds[] = {
        {F::Zip, K::Zip}, {F::ZipNamed, K::ZipNamed}, {F::Rar, K::Rar}, {F::Arj, K::Arj}, {F::Lzh, K::Lha},
        {F::Cab, K::Cab}, {F::Tar, K::Tar}, {F::Ace, K::Ace}, {F::SevenZip, K::SevenZip}, {F::Xz, K::Xz},
        {F::Zstd, K::Zstd}, {F::Lz4, K::Lz4}, {F::Lzip, K::Lzip}, {F::Iso, K::Iso}, {F::Cpio, K::Cpio},
        {F::Ar, K::Ar}, {F::Rpm, K::Rpm}, {F::Xar, K::Xar},
    };
    // A linear search over the 18 pairs; a format not in the table gives 0.
    for (const auto& [f, kind] : kinds)
        if (f == format)
            return kind;
    return 0;
}

// The TAR library reads the compressors and the package formats besides the TAR family.
bool ofTarLibrary(qint32 kind)
{
    // kind & (kind - 1) clears the lowest set bit, so it is zero only for a single bit. For
    // example, 0b0100 & 0b0011 is 0, while 0b0110 gives 0b0100 and is refused.
    return kind != 0 && (kind & (kind - 1)) == 0 && (kind & ArchiverKind::TarLibraryKinds) != 0;
}

// The unpacker whose library packs the kind; the kind itself when it is no packer.
qint32 libraryKind(qint32 kind)
{
    switch (kind) {
    case ArchiverKind::PackLha:
        return ArchiverKind::Lha;
    case ArchiverKind::PackCab:
        return ArchiverKind::Cab;
    case ArchiverKind::Pack7z:
        return ArchiverKind::SevenZip;
    case ArchiverKind::PackTarXz:
    case ArchiverKind::PackTarZst:
        return ArchiverKind::Tar;
    default:
        return kind;
    }
}

} // namespace

std::unique_ptr<cUnpacker> CreateUnpacker(qint32 kind)
{
    // Checked before the switch, so every single TAR-library bit reaches cUnTar without a case of
    // its own.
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
        return std::make_unique<cUnLHA>();
    case ArchiverKind::Cab:
        return std::make_unique<cUnCab>();
    case ArchiverKind::SevenZip:
        return std::make_unique<cUn7Zip>();
    case ArchiverKind::Iso:
        return std::make_unique<cUnIso>();
    case ArchiverKind::Ace:
        return std::make_unique<cUnAce>();
    default:
        return nullptr;
    }
}

std::unique_ptr<cArchiverDriver> CreateArchiverDriver(qint32 kind)
{
    std::unique_ptr<cUnpacker> unpacker = CreateUnpacker(libraryKind(kind));
    // An unpacker that is not also a cArchiverDriver is destroyed with unpacker, and null is
    // returned.
    if (!dynamic_cast<cArchiverDriver*>(unpacker.get()))
        return nullptr;
    // release hands the object to the new pointer, so it is freed exactly once.
    return std::unique_ptr<cArchiverDriver>(static_cast<cArchiverDriver*>(unpacker.release()));
}

qint32 KindOfArchiveName(const QString& file)
{
    return kindOfFormat(platform::ArchiveFormatOfName(file));
}

qint32 KindOfArchiveFile(const QString& file)
{
    return kindOfFormat(platform::ArchiveFormatOfFile(file));
}
