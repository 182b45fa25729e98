#pragma once

#include <QtGlobal>

// The kinds of archive as bits. The low three are packers (kinds that can be created); the
// unpackers above them are also the value handed out as an archive's mode.
namespace ArchiverKind {
constexpr qint32 PackZip = 1;
constexpr qint32 PackLha = 2;
constexpr qint32 PackCab = 4;
constexpr qint32 Zip = 16;
constexpr qint32 Rar = 32;
constexpr qint32 Arj = 64;
constexpr qint32 Lha = 128;
constexpr qint32 Cab = 256;
constexpr qint32 Tar = 512;
constexpr qint32 Ace = 1024;
constexpr qint32 Packers = PackZip | PackLha | PackCab;
constexpr qint32 Unpackers = Zip | Rar | Arj | Lha | Cab | Tar | Ace;
} // namespace ArchiverKind
