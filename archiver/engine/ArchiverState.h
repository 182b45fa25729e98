#pragma once

#include <QMap>
#include <QString>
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
// Kinds read and written through libarchive; the bits above the first eleven.
constexpr qint32 SevenZip = 1 << 11;
constexpr qint32 Xz = 1 << 12;
constexpr qint32 Zstd = 1 << 13;
constexpr qint32 Lz4 = 1 << 14;
constexpr qint32 Lzip = 1 << 15;
constexpr qint32 Iso = 1 << 16;
constexpr qint32 Cpio = 1 << 17;
constexpr qint32 Ar = 1 << 18;
constexpr qint32 Rpm = 1 << 19;
constexpr qint32 Xar = 1 << 20;
constexpr qint32 ZipNamed = 1 << 21;  // ZIPs under their own names (.jar, .docx ...)
constexpr qint32 Pack7z = 1 << 22;
constexpr qint32 PackTarXz = 1 << 23;
constexpr qint32 PackTarZst = 1 << 24;
constexpr qint32 Packers = PackZip | PackLha | PackCab | Pack7z | PackTarXz | PackTarZst;
constexpr qint32 Unpackers = Zip | Rar | Arj | Lha | Cab | Tar | Ace | SevenZip | Xz | Zstd | Lz4 | Lzip | Iso | Cpio
    | Ar | Rpm | Xar | ZipNamed;
// The kinds the first settings knew of; any other bit a stored mask lacks was not yet offered.
constexpr qint32 FirstKinds = 0x7F7;
// Kinds the TAR library reads besides the TAR family.
constexpr qint32 TarLibraryKinds = Tar | Xz | Zstd | Lz4 | Lzip | Cpio | Ar | Rpm | Xar;
} // namespace ArchiverKind

// What every window and class of the archiver shares while the component is loaded.
struct ArchiverState {
    qint32 enabledMask = -1;   // the kinds the user allowed
    qint32 availableMask = 0;  // the kinds whose library was found
    qint32 effectiveMask() const { return enabledMask & availableMask; }

    QString fontName;
    quint32 fontHandle = 0;
    QMap<QString, QString> libraryVersions;  // by library file name; empty when absent

    QString currentArchive;
    QString currentFolder;    // base of the items to pack, or target of an extraction
    QString currentFileList;  // names separated by CR LF
    qint32 currentKind = 0;
    QString tempFolder;       // always ends in a separator
    bool busy = false;        // the archive browser window is open
};

// The one state of the component.
ArchiverState& TheArchiverState();
