#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The kinds of archive a file is told to be by its name or by its first bytes.
enum class ArchiveFormat {
    None,
    Zip,
    ZipNamed,  // a ZIP under a name of its own: .jar, .whl, .epub, .docx, .odt ...
    Rar,
    Arj,
    Lzh,
    Cab,
    Tar,       // tar, and what gzip, bzip2 and compress make
    Ace,
    SevenZip,
    Xz,        // xz and lzma
    Zstd,
    Lz4,
    Lzip,
    Iso,
    Cpio,
    Ar,        // ar and Debian packages
    Rpm,
    Xar,
};

// By the extension of the name's last part (x.tar.xz by "xz"), without regard to case.
ArchiveFormat ArchiveFormatOfName(const QString& name);

// The bytes a content check reads: the head, the tail (where a ZIP keeps its end record) and the
// few bytes where an ISO 9660 image keeps its volume descriptor.
struct ArchiveProbe {
    QByteArray head;
    QByteArray tail;
    QByteArray isoDescriptor;
    qint64 size = 0;
};
inline constexpr qint64 ArchiveProbeHead = 4096;
inline constexpr qint64 ArchiveProbeTail = 4096;
inline constexpr qint64 ArchiveProbeIsoOffset = 0x8001;

// Reads a probe of a regular file (about 8 KiB at most, never waiting on a pipe); nothing read
// for anything else.
ArchiveProbe ReadArchiveProbe(const QString& path);
// The kind the magic numbers of a probe show.
ArchiveFormat ArchiveFormatOfProbe(const ArchiveProbe& probe);

// Whether the name tells what kind of file it is: an archive's name, or any type known by its
// name. A name that says nothing (no extension, or one no type claims) is looked at by content.
bool NameTellsFileType(const QString& name);

// The kind by name, else, when the name says nothing, by content.
ArchiveFormat ArchiveFormatOfFile(const QString& path);

} // namespace platform
