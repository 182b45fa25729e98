/*
 * Lists ARJ archives by walking their headers directly and extracts them through the external arj
 * program. list maps the file, and parse reads the main header and then each member's header,
 * stepping over each member's packed data by its size until the end mark. run checks the switches
 * and the x or e action, then picks members by spec, name safety and free space. extract writes
 * their names to a list file, runs arj into a staging folder under the target, and hands each
 * result to the target.
 */
#include "platform/archivers/unarj32/ArjFormat.h"

#include "platform/archivers/kit/ByteOrder.h"

#include "platform/archivers/kit/ArcSelection.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <zlib.h>

namespace arckit {
namespace {

// A basic header larger than this is treated as damage.
constexpr int maxBasicHeader = 2600;
// With this host, the stamp is Unix seconds and the mode is POSIX.
constexpr int hostUnix = 2;
constexpr int typeFolder = 3;



QByteArray methodText(int method)
{
    return method == 0 ? QByteArray("Stored") : "Mode" + QByteArray::number(method);
}

// One header at pos: its basic part, or empty at the end mark; false when damaged.
bool readHeader(const QByteArray& d, qsizetype& pos, QByteArray& basic)
{
    // Each header starts with the bytes 0x60 0xEA and a 2-byte size.
    if (pos + 4 > d.size() || quint8(d[pos]) != 0x60 || quint8(d[pos + 1]) != 0xEA)
        return false;
    const int size = u16(d, pos + 2);
    pos += 4;
    basic.clear();
    // A size of 0 is the end mark; basic is left empty to say so.
    if (size == 0)
        return true;
    // The 30-byte minimum covers the fixed fields entryOf reads, up to the 2-byte mode at offset
    // 26.
    if (size > maxBasicHeader || size < 30 || pos + size + 4 > d.size())
        return false;
    basic = d.mid(pos, size);
    // The basic part is followed by its own CRC-32.
    if (crc32(0, reinterpret_cast<const Bytef*>(basic.constData()), uInt(size)) != u32(d, pos + size))
        return false;
    pos += size + 4;
    // Extended headers: size, data, CRC, until a size of 0.
    for (;;) {
        if (pos + 2 > d.size())
            return false;
        const int extra = u16(d, pos);
        pos += 2;
        if (extra == 0)
            return true;
        // Extended headers are skipped unchecked. A size that jumps past the end fails at the next
        // bounds check.
        pos += extra + 4;
    }
}

ArcEntry entryOf(const QByteArray& basic)
{
    ArcEntry e;
    // Byte 0 gives the offset at which the name begins inside the basic part.
    const int first = quint8(basic[0]);
    const int host = quint8(basic[3]);
    const int nameEnd = basic.indexOf('\0', first);
    e.name = basic.mid(first, nameEnd < 0 ? -1 : nameEnd - first);
    // Unless bit 0x10 of byte 4 is set, backslashes are read as folder separators.
    if (!(quint8(basic[4]) & 0x10))
        e.name.replace('\\', '/');
    e.folder = quint8(basic[6]) == typeFolder;
    if (e.folder && !e.name.endsWith('/'))
        e.name += '/';
    e.packed = u32(basic, 12);
    e.original = u32(basic, 16);
    e.crc = u32(basic, 20);
    const quint32 stamp = u32(basic, 8);
    const quint32 mode = u16(basic, 26);
    // A Unix host's stamp is converted from seconds; any other host stores a DOS date in the high
    // half and a DOS time in the low half.
    if (host == hostUnix) {
        toDosDateTime(std::time_t(stamp), e.dosDate, e.dosTime);
        e.attribute = attributeText(mode & 0777, e.name, e.folder);
    } else {
        e.dosDate = quint16(stamp >> 16);
        e.dosTime = quint16(stamp & 0xFFFF);
        // The folder attribute bit 0x10 is added for folders.
        e.attribute = dosAttributeText(mode | (e.folder ? 0x10 : 0));
    }
    e.method = methodText(quint8(basic[5]));
    return e;
}

int arjExitCode(int code)
{
    switch (code) {
    case 0:
    // Exit codes 0 and 1 both count as success; any code not listed becomes a read error.
    case 1: return 0;
    case 3: return arcerr::ArchiveCrc;
    case 5: return arcerr::DiskFull;
    case 6: return arcerr::CannotOpenArchive;
    case 8: return arcerr::NoMemory;
    default: return arcerr::ReadError;
    }
}

} // namespace

std::optional<ArcListing> ArjFormat::parse(const QByteArray& d)
{
    qsizetype pos = 0;
    QByteArray basic;
    // The first header is the archive's main header, and its type byte must be 2.
    if (!readHeader(d, pos, basic) || basic.isEmpty() || quint8(basic[6]) != 2)
        return std::nullopt;
    ArcListing entries;
    for (;;) {
        if (!readHeader(d, pos, basic))
            return std::nullopt;
        if (basic.isEmpty())
            return entries;
        const ArcEntry e = entryOf(basic);
        // Only types up to typeFolder are listed; other headers are skipped, but their data is
        // still stepped over.
        if (quint8(basic[6]) <= typeFolder)
            entries << e;
        // A packed size past the end makes the next readHeader fail, so parse returns nullopt.
        pos += qsizetype(e.packed);
    }
}

std::optional<ArcListing> ArjFormat::list(const QString& archive)
{
    QFile file(archive);
    // Files over 4 GiB are refused. An empty file has nothing to map and also gives nullopt.
    if (!file.open(QIODevice::ReadOnly) || file.size() > (qint64(1) << 32))
        return std::nullopt;
    // The headers are read from a map of the file; nothing is read into memory twice.
    const qint64 size = file.size();
    uchar* map = size > 0 ? file.map(0, size) : nullptr;
    if (!map)
        return std::nullopt;
    const auto listing = parse(QByteArray::fromRawData(reinterpret_cast<const char*>(map), qsizetype(size)));
    file.unmap(map);
    return listing;
}

int ArjFormat::extract(const QString& archive, const ArcListing& chosen, ExtractTarget& target)
{
    const QString arj = QStandardPaths::findExecutable(QStringLiteral("arj"));
    // arj must be found on the search path.
    if (arj.isEmpty())
        return arcerr::Unsupported;
    // The private folder sits deep inside the target: whatever arj does, it stays in there.
    QTemporaryDir stage(QFile::decodeName(target.root()) + QStringLiteral(".arj-XXXXXX"));
    const QString inside = stage.path() + QStringLiteral("/s/s/s/s/s/s/s/s/");
    QDir().mkpath(inside);
    // One name per line, handed to arj with a '!' prefix. This is why run refuses names that start
    // with '!'.
    QFile list(stage.path() + QStringLiteral("/list"));
    if (!list.open(QIODevice::WriteOnly))
        return arcerr::TempFile;
    for (const ArcEntry& e : chosen)
        list.write(e.name + '\n');
    list.close();
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // With standard input empty, arj cannot wait on a prompt.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setWorkingDirectory(inside);
    process.start(arj, {QStringLiteral("x"), QStringLiteral("-y"), QStringLiteral("-p1"), QStringLiteral("-i"),
                           archive, inside, QLatin1Char('!') + list.fileName()});
    if (!process.waitForStarted())
        return arcerr::ReadError;
    // arj tells nothing as it goes: the progress handler hears that the run is alive, and a stop
    // ends arj before anything reaches the target.
    while (process.state() != QProcess::NotRunning) {
        // Polled about every 100 ms. A stop kills arj and waits for it, so no staged file is
        // handed on.
        if (!target.keepGoing({})) {
            process.kill();
            process.waitForFinished(-1);
            return target.result();
        }
        process.waitForFinished(100);
    }
    // A crash or a kill ends with a read error, and nothing is adopted.
    if (process.exitStatus() != QProcess::NormalExit)
        return arcerr::ReadError;
    const int code = arjExitCode(process.exitCode());
    // Each chosen member is handed to the target from its staged path, whatever arj's code was.
    // arj's code is returned only after that.
    for (const ArcEntry& e : chosen) {
        if (e.folder)
            target.makeFolder(e.name);
        else
            target.adoptFile(e.name, QFile::encodeName(inside) + e.name, fromDosDateTime(e.dosDate, e.dosTime));
    }
    // QTemporaryDir removes the staging folder and whatever is left in it when it goes out of
    // scope.
    return code;
}

int ArjFormat::run(const QByteArray& command, ArcOutput& output)
{
    const ArcCommandLine line = ArcCommandLine::parse(command);
    static const QStringList known {"-i", "-i-", "-y", "-y+", "-!@", "-!"};
    if (!line.onlyKnownSwitches(known))
        return arcerr::IllegalCommand;
    if (line.words().size() < 2)
        return arcerr::IllegalCommand;
    const QString action = line.words().first().toLower();
    if (action != QLatin1String("x") && action != QLatin1String("e"))
        return arcerr::IllegalCommand;
    const QString archive = line.words().at(1);
    // The archive is listed before the target is prepared, so an unreadable archive creates
    // nothing.
    const auto listing = list(archive);
    if (!listing)
        return arcerr::CannotOpenArchive;
    const ArcTargetAndSpecs rest = splitTargetAndSpecs(line.words().mid(2));
    if (rest.listFileError)
        return arcerr::ListFile;
    // e drops folders, and either -y or -y+ turns on overwriting.
    ExtractTarget target(rest.target, {action == QLatin1String("e"), line.has("-y+") || line.has("-y")}, &output);
    if (const int code = target.begin())
        return code;
    const ArcSelection selection(rest.specs);
    ArcListing chosen;
    for (const ArcEntry& e : *listing) {
        if (!selection.matches(e.name))
            continue;
        // Names arj would read as patterns, and names that leave the target, are never handed on.
        if (!safeRelativeName(e.name) || e.name.contains('*') || e.name.contains('?') || e.name.startsWith('!')) {
            // Such a member is marked failed, and the others still go on.
            target.fail(arcerr::CannotOpenOutput);
        } else if (!e.folder && !target.fits(e.name, qint64(e.original))) {
            // A member that does not fit stops the whole run before arj starts.
            target.fail(arcerr::DiskFull, true);
            return target.result();
        } else {
            chosen << e;
        }
    }
    // With nothing chosen, arj is not run. An error recorded by the target comes before arj's
    // code.
    const int code = chosen.isEmpty() ? 0 : extract(archive, chosen, target);
    return target.result() != 0 ? target.result() : code;
}

} // namespace arckit
