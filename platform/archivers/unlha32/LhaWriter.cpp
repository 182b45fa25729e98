/*
 * Rewrites an LHA archive whole whenever members are added or removed. The current archive is read
 * into memory and cut into one byte range per member. pack replaces or appends ranges for files
 * packed from disk, and remove drops the matching ones. commit writes what is left, in order,
 * through a QSaveFile, so a failure before the commit leaves the old archive in place.
 */
#include "platform/archivers/unlha32/LhaWriter.h"

#include "platform/archivers/ArchiverApi.h"
#include "platform/archivers/unlha32/Lh5Encoder.h"
#include "platform/archivers/unlha32/LhaArchive.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QSaveFile>

namespace arckit {
namespace {

struct OldArchive {
    QByteArray data;
    QList<LhaMember> members;
};

// The archive as it is now; an empty one when there is none yet, nullopt when damaged.
std::optional<OldArchive> readOld(const QString& archive)
{
    // A missing archive gives an empty one to pack into. One that cannot be opened, or whose
    // members cannot be parsed, gives nullopt, which both callers answer with NotLzh.
    OldArchive old;
    QFile file(archive);
    if (!file.exists())
        return old;
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    old.data = file.readAll();
    auto members = readLhaMembers(old.data);
    if (!members)
        return std::nullopt;
    old.members = *members;
    return old;
}

// One member packed from disk: header and data, or empty when the file cannot be read.
QByteArray packItem(const PackItem& item, const QByteArray& member)
{
    const quint32 mode = item.folder ? 040755 : 0100644;
    if (item.folder)
        return lhaHeader("-lhd-", member, 0, 0, item.mtime, 0, mode, true);
    QFile file(item.path);
    // Sizes go into 32-bit header fields, so a file of 4 GiB or more is refused, as is one that
    // cannot be opened.
    if (!file.open(QIODevice::ReadOnly) || file.size() >= (qint64(1) << 32))
        return {};
    const qint64 size = file.size();
    // An empty file is not mapped: a pointer to an empty literal gives the CRC and the encoder a
    // valid address with size 0.
    const uchar* data = size > 0 ? file.map(0, size) : reinterpret_cast<const uchar*>("");
    if (!data)
        return {};
    const quint16 crc = lhaCrc16(data, size);
    const QByteArray packed = encodeLh5(data, size);
    // The lh5 form is kept only when it is strictly smaller: a 1000-byte file that packs to 1000
    // bytes is stored as -lh0- with its raw bytes.
    if (packed.size() < size)
        return lhaHeader("-lh5-", member, quint32(packed.size()), quint32(size), item.mtime, crc, mode, false) + packed;
    return lhaHeader("-lh0-", member, quint32(size), quint32(size), item.mtime, crc, mode, false)
        + QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

int commit(QSaveFile& out, const QList<QByteArray>& parts)
{
    // A short write returns before the commit, so QSaveFile drops its temporary file and the
    // archive stays as it was.
    for (const QByteArray& part : parts)
        if (out.write(part) != part.size())
            return arcerr::WriteBack;
    out.write(QByteArray(1, '\0'));
    return out.commit() ? 0 : arcerr::WriteBack;
}

} // namespace

int LhaWriter::pack(const QString& archive, const QList<PackItem>& items, char action, bool keepFolders,
    ArcOutput& output)
{
    const auto old = readOld(archive);
    if (!old)
        return arcerr::NotLzh;
    QList<QByteArray> parts;
    // Maps a member name to its slot in parts, so a repacked member keeps its place and a new one
    // goes at the end.
    QHash<QByteArray, qsizetype> index;
    for (const LhaMember& m : old->members) {
        index.insert(m.entry.name, parts.size());
        parts << old->data.mid(m.start, m.length);
    }
    QList<PackItem> packed;
    QSet<QByteArray> written;
    for (const PackItem& item : withoutArchive(items, archive)) {
        QByteArray member = item.member;
        if (!keepFolders) {
            if (item.folder)
                continue;
            // Only the last path element stays: a/b/c.txt becomes c.txt, and a name without '/'
            // gives lastIndexOf -1 and is kept whole.
            member = member.mid(member.lastIndexOf('/') + 1);
        }
        // Without folder names two files can meet under one name: the first is packed, and
        // the other, not in the archive, is not moved.
        if (written.contains(member))
            continue;
        const auto at = index.constFind(member);
        const bool present = at != index.constEnd();
        const std::time_t oldTime = present ? old->members[*at].mtime : 0;
        // 'f' packs only members already present, while 'u' also packs new ones. Both need the
        // file at least two seconds newer: with a stored time of 100, a file at 101 is skipped and
        // one at 102 is packed. Other actions always pack.
        if ((action == 'f' && (!present || oldTime + 1 >= item.mtime)) || (action == 'u' && present && oldTime + 1 >= item.mtime))
            continue;
        const QByteArray bytes = packItem(item, member);
        // An unreadable file ends the run with NotFound before anything is written.
        if (bytes.isEmpty())
            return arcerr::NotFound;
        if (present) {
            parts[*at] = bytes;
        } else {
            index.insert(member, parts.size());
            parts << bytes;
        }
        output.line(member);
        written.insert(member);
        packed << item;
    }
    QSaveFile out(archive);
    if (!out.open(QIODevice::WriteOnly))
        return arcerr::TempFile;
    const int code = commit(out, parts);
    // For 'm', sources are removed only after the commit succeeds, and only those actually packed.
    if (code == 0 && action == 'm' && !removePackedSources(archive, packed))
        return arcerr::WriteBack;
    return code;
}

int LhaWriter::remove(const QString& archive, const ArcSelection& selection, ArcOutput& output)
{
    // This is checked first because readOld treats a missing archive as an empty one.
    if (!QFile::exists(archive))
        return arcerr::CannotOpenArchive;
    const auto old = readOld(archive);
    if (!old)
        return arcerr::NotLzh;
    QList<QByteArray> parts;
    int removed = 0;
    for (const LhaMember& m : old->members) {
        if (selection.matches(m.entry.name)) {
            output.line(m.entry.name);
            ++removed;
        } else {
            parts << old->data.mid(m.start, m.length);
        }
    }
    // With no member selected, the archive is not rewritten.
    if (removed == 0)
        return arcerr::NotFound;
    QSaveFile out(archive);
    if (!out.open(QIODevice::WriteOnly))
        return arcerr::TempFile;
    return commit(out, parts);
}

} // namespace arckit
