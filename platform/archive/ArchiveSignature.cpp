/*
 * Decides which archive format a file holds. A known extension on the last path part is tried
 * first. When the name gives no type, a small probe read from the file is used instead. The probe
 * holds the file size, the first and last bytes, and five bytes at the ISO descriptor offset.
 * ArchiveFormatOfProbe tests the head against a table of fixed signatures, then tries structural
 * checks for tar, bzip2, LZH, ISO, a trailing ZIP end record and lzma-alone, and the first match
 * wins. A name whose extension any MIME type knows is never probed.
 */
#include "platform/archive/ArchiveSignature.h"

#include <QFile>
#include <QHash>
#include <QMimeDatabase>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

QString extensionOfLastPart(const QString& name)
{
    // Trailing separators are dropped first, so "dir/a.TAR.GZ/" gives "gz". A leading dot, as in
    // ".profile", and a name without a dot both give an empty extension.
    QString last = name;
    while (last.endsWith(u'/') || last.endsWith(u'\\'))
        last.chop(1);
    last = last.mid(std::max(last.lastIndexOf(u'/'), last.lastIndexOf(u'\\')) + 1);
    const qsizetype dot = last.lastIndexOf(u'.');
    return dot <= 0 ? QString() : last.mid(dot + 1).toLower();
}

const QHash<QString, ArchiveFormat>& formatsByExtension()
{
    using F = ArchiveFormat;
    // Built once on first use. The keys are lower-case to match extensionOfLastPart. Single-file
    // compressor extensions such as gz and bz2 are mapped to Tar.
    static const QHash<QString, ArchiveFormat> table {
        {"zip", F::Zip}, {"rar", F::Rar}, {"arj", F::Arj}, {"lzh", F::Lzh}, {"cab", F::Cab}, {"ace", F::Ace},
        {"tar", F::Tar}, {"tgz", F::Tar}, {"bz2", F::Tar}, {"gz", F::Tar}, {"z", F::Tar}, {"tbz", F::Tar},
        {"tbz2", F::Tar}, {"taz", F::Tar},
        {"7z", F::SevenZip},
        {"xz", F::Xz}, {"txz", F::Xz}, {"lzma", F::Xz},
        {"zst", F::Zstd}, {"tzst", F::Zstd}, {"zstd", F::Zstd},
        {"lz4", F::Lz4},
        {"lz", F::Lzip}, {"tlz", F::Lzip},
        {"iso", F::Iso},
        {"cpio", F::Cpio},
        {"deb", F::Ar}, {"udeb", F::Ar}, {"ar", F::Ar},
        {"rpm", F::Rpm},
        {"xar", F::Xar},
        // ZIPs under their own names: Java, Android, Python, e-books, office documents, extensions.
        {"jar", F::ZipNamed}, {"war", F::ZipNamed}, {"ear", F::ZipNamed}, {"apk", F::ZipNamed},
        {"aar", F::ZipNamed}, {"whl", F::ZipNamed}, {"egg", F::ZipNamed}, {"epub", F::ZipNamed},
        {"docx", F::ZipNamed}, {"xlsx", F::ZipNamed}, {"pptx", F::ZipNamed}, {"docm", F::ZipNamed},
        {"xlsm", F::ZipNamed}, {"pptm", F::ZipNamed}, {"odt", F::ZipNamed}, {"ods", F::ZipNamed},
        {"odp", F::ZipNamed}, {"odg", F::ZipNamed}, {"xpi", F::ZipNamed}, {"nupkg", F::ZipNamed},
        {"vsix", F::ZipNamed}, {"cbz", F::ZipNamed}, {"kmz", F::ZipNamed}, {"ipa", F::ZipNamed},
    };
    return table;
}

bool startsWith(const QByteArray& data, qsizetype at, const char* magic, qsizetype size)
{
    // The length check makes a head that is too short fail instead of being read past its end.
    return data.size() >= at + size && std::equal(magic, magic + size, data.constData() + at);
}

// A tar header of any age: its checksum counts the header's bytes with the checksum field as spaces.
bool isTarHeader(const QByteArray& head)
{
    // Under 512 bytes is less than one header. A zero first byte means an empty name, as in an
    // end-of-archive block.
    if (head.size() < 512 || head[0] == '\0')
        return false;
    if (startsWith(head, 257, "ustar", 5))
        return true;
    bool ok = false;
    // The stored checksum is octal text in the eight bytes at offset 148, padded with spaces and
    // NULs, which are removed before parsing.
    const long stored = QByteArray(head.constData() + 148, 8).trimmed().replace('\0', "").toLong(&ok, 8);
    if (!ok)
        return false;
    long sum = 0;
    for (int i = 0; i < 512; ++i)
        sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(head[i]);
    return sum == stored;
}

// An lzma-alone header: properties below 225, a dictionary of 2^n or 2^n + 2^(n-1) bytes, and a
// size that is unknown (all ones) or below 2^38 (as libarchive accepts it).
bool isLzmaAlone(const QByteArray& head)
{
    if (head.size() < 13 || static_cast<unsigned char>(head[0]) >= 225)
        return false;
    quint32 dictionary = 0;
    // The dictionary size is little-endian in bytes 1 to 4.
    for (int i = 4; i >= 1; --i)
        dictionary = (dictionary << 8) | static_cast<unsigned char>(head[i]);
    // The highest set bit. For example, 3 MiB gives power 2 MiB, and 2 MiB plus half of it is 3
    // MiB, so it passes. 5 MiB gives 4 MiB and fails.
    const quint32 power = dictionary ? 1u << (31 - __builtin_clz(dictionary)) : 0;
    if (dictionary < 4096 || (dictionary != power && dictionary != power + (power >> 1)))
        return false;
    const bool unknown = std::all_of(head.begin() + 5, head.begin() + 13, [](char c) { return c == '\xFF'; });
    // An unknown size is all eight size bytes set. Otherwise the top three size bytes must be
    // zero.
    return unknown || std::all_of(head.begin() + 10, head.begin() + 13, [](char c) { return c == 0; });
}

// The ZIP end record at the tail, its comment reaching exactly to the file's end.
bool hasZipEndRecord(const ArchiveProbe& probe)
{
    const QByteArray& tail = probe.tail;
    // Searches backward through the tail so the record nearest the end is tried first.
    for (qsizetype at = tail.lastIndexOf("PK\x05\x06"); at >= 0; at = tail.lastIndexOf("PK\x05\x06", at - 1)) {
        if (at + 22 > tail.size())
            continue;
        // The comment length is the little-endian 16-bit value at bytes 20 and 21 of the 22-byte
        // record. For example, with the record at 100 and a 10-byte comment, it matches only a
        // tail of exactly 132 bytes.
        const int comment = static_cast<unsigned char>(tail[at + 20]) | (static_cast<unsigned char>(tail[at + 21]) << 8);
        if (at + 22 + comment == tail.size())
            return true;
        // Qt reads a start of -1 as "from the end", so the loop must stop once offset 0 has been
        // tried.
        if (at == 0)
            break;
    }
    return false;
}

// One fixed signature: size bytes at offset at in the head.
struct Magic {
    qsizetype at;
    const char* bytes;
    qsizetype size;
    ArchiveFormat format;
};

// Compressors first: what they hold is found by reading them.
const Magic magics[] = {
    {0, "\x37\x7A\xBC\xAF\x27\x1C", 6, ArchiveFormat::SevenZip},
    {0, "\xFD\x37\x7A\x58\x5A\x00", 6, ArchiveFormat::Xz},
    {0, "\x28\xB5\x2F\xFD", 4, ArchiveFormat::Zstd},
    {0, "\x04\x22\x4D\x18", 4, ArchiveFormat::Lz4},
    {0, "\x02\x21\x4C\x18", 4, ArchiveFormat::Lz4},
    {0, "LZIP", 4, ArchiveFormat::Lzip},
    {0, "\x1F\x8B", 2, ArchiveFormat::Tar},
    {0, "\x1F\x9D", 2, ArchiveFormat::Tar},
    {0, "Rar!\x1A\x07", 6, ArchiveFormat::Rar},
    {0, "PK\x03\x04", 4, ArchiveFormat::Zip},
    {0, "PK\x05\x06", 4, ArchiveFormat::Zip},
    {0, "PK\x07\x08PK\x03\x04", 8, ArchiveFormat::Zip},
    {0, "MSCF\0\0\0\0", 8, ArchiveFormat::Cab},
    {0, "\x60\xEA", 2, ArchiveFormat::Arj},
    {7, "**ACE**", 7, ArchiveFormat::Ace},
    {0, "!<arch>\n", 8, ArchiveFormat::Ar},
    {0, "\xED\xAB\xEE\xDB", 4, ArchiveFormat::Rpm},
    {0, "xar!", 4, ArchiveFormat::Xar},
    {0, "070707", 6, ArchiveFormat::Cpio},
    {0, "070701", 6, ArchiveFormat::Cpio},
    {0, "070702", 6, ArchiveFormat::Cpio},
    {0, "\xC7\x71", 2, ArchiveFormat::Cpio},
    {0, "\x71\xC7", 2, ArchiveFormat::Cpio},
};

bool isBzip2(const QByteArray& head)
{
    // Needs a level digit from 1 to 9 and one of two six-byte block signatures. Bzip2 data is
    // reported as Tar.
    return head.size() >= 10 && startsWith(head, 0, "BZh", 3) && head[3] >= '1' && head[3] <= '9'
        && (startsWith(head, 4, "\x31\x41\x59\x26\x53\x59", 6) || startsWith(head, 4, "\x17\x72\x45\x38\x50\x90", 6));
}

bool isLzh(const QByteArray& head)
{
    // Tests for the "-lh?-" or "-lz?-" method name at bytes 2 to 6 of an LZH header.
    return head.size() >= 21 && head[2] == '-' && head[3] == 'l' && (head[4] == 'h' || head[4] == 'z')
        && head[6] == '-';
}

qint64 readAt(int fd, char* data, qint64 size, qint64 offset)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, data + done, size_t(size - done), offset + done);
        // A read interrupted by a signal is retried. End of file or an error ends the loop with
        // whatever was read so far.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

QByteArray readBlock(int fd, qint64 offset, qint64 size)
{
    QByteArray data(size, Qt::Uninitialized);
    // Truncates to the bytes actually read, so a short read gives a shorter array, never
    // uninitialised bytes.
    data.truncate(readAt(fd, data.data(), size, offset));
    return data;
}

} // namespace

ArchiveFormat ArchiveFormatOfName(const QString& name)
{
    return formatsByExtension().value(extensionOfLastPart(name), ArchiveFormat::None);
}

ArchiveProbe ReadArchiveProbe(const QString& path)
{
    ArchiveProbe probe;
    // Non-blocking: opening a pipe must not wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return probe;
    struct stat info {};
    // Only regular files are read. For anything else the probe keeps its default, empty values.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        probe.size = info.st_size;
        probe.head = readBlock(fd, 0, std::min(probe.size, ArchiveProbeHead));
        const qint64 tail = std::min(probe.size, ArchiveProbeTail);
        // When the whole file fits in the head, the tail is cut from the head without a second
        // read.
        probe.tail = probe.size > ArchiveProbeHead ? readBlock(fd, probe.size - tail, tail) : probe.head.right(tail);
        if (probe.size >= ArchiveProbeIsoOffset + 5)
            probe.isoDescriptor = readBlock(fd, ArchiveProbeIsoOffset, 5);
    }
    ::close(fd);
    return probe;
}

ArchiveFormat ArchiveFormatOfProbe(const ArchiveProbe& probe)
{
    const QByteArray& head = probe.head;
    // Table order decides between overlapping signatures, because the first match is returned.
    for (const Magic& m : magics)
        if (startsWith(head, m.at, m.bytes, m.size))
            return m.format;
    if (isBzip2(head) || isTarHeader(head))
        return ArchiveFormat::Tar;
    if (isLzh(head))
        return ArchiveFormat::Lzh;
    // isoDescriptor stays empty for files too short to hold it, so this cannot match them.
    if (probe.isoDescriptor == "CD001")
        return ArchiveFormat::Iso;
    if (hasZipEndRecord(probe))
        return ArchiveFormat::Zip;
    if (isLzmaAlone(head))
        return ArchiveFormat::Xz;
    return ArchiveFormat::None;
}

bool NameTellsFileType(const QString& name)
{
    // A known archive extension counts as telling the type. Beyond that, only a name with an
    // extension is passed to the MIME database, which is built once.
    if (ArchiveFormatOfName(name) != ArchiveFormat::None)
        return true;
    if (extensionOfLastPart(name).isEmpty())
        return false;
    static const QMimeDatabase types;
    return !types.mimeTypesForFileName(name).isEmpty();
}

ArchiveFormat ArchiveFormatOfFile(const QString& path)
{
    if (const ArchiveFormat byName = ArchiveFormatOfName(path); byName != ArchiveFormat::None)
        return byName;
    // A file named as some other known type, such as "notes.txt", is reported as no archive
    // without being opened.
    if (NameTellsFileType(path))
        return ArchiveFormat::None;
    return ArchiveFormatOfProbe(ReadArchiveProbe(path));
}

} // namespace platform
