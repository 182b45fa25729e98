#include "platform/archivers/kit/ZipDirectory.h"

#include "platform/archivers/kit/ByteOrder.h"

#include <QFile>

#include <algorithm>

namespace arckit {
namespace {

constexpr qsizetype EndRecordSize = 22;
constexpr qsizetype LocatorSize = 20;
constexpr qsizetype Zip64RecordSize = 56;
constexpr qint64 LongestComment = 65535;

// The end record whose comment reaches the end of the file: a comment may hold the signature
// itself. A file with bytes after its archive has none such; the last record that fits then.
qsizetype endRecordAt(const QByteArray& tail)
{
    const QByteArray signature = QByteArrayLiteral("PK\x05\x06");
    qsizetype fallback = -1;
    for (qsizetype at = tail.lastIndexOf(signature); at >= 0; at = at > 0 ? tail.lastIndexOf(signature, at - 1) : -1) {
        if (at + EndRecordSize > tail.size())
            continue;
        if (at + EndRecordSize + u16(tail, at + 20) == tail.size())
            return at;
        if (fallback < 0)
            fallback = at;
    }
    return fallback;
}

// The counts of a ZIP64 end record, found through its locator just before the classic record.
bool readZip64(QFile& file, const QByteArray& tail, qsizetype at, ZipDirectory& directory)
{
    const qsizetype locator = at - LocatorSize;
    if (locator < 0 || !tail.mid(locator, 4).startsWith(QByteArrayLiteral("PK\x06\x07")))
        return false;
    directory.end = u64(tail, locator + 8);
    if (directory.end >= quint64(file.size()) || !file.seek(qint64(directory.end)))
        return false;
    const QByteArray record = file.read(Zip64RecordSize);
    if (record.size() < Zip64RecordSize || !record.startsWith(QByteArrayLiteral("PK\x06\x06")))
        return false;
    directory.entries = u64(record, 32);
    directory.size = u64(record, 40);
    directory.offset = u64(record, 48);
    return true;
}

} // namespace

std::optional<ZipDirectory> findZipDirectory(QFile& file)
{
    const qint64 size = file.size();
    const qint64 tailSize = std::min<qint64>(size, EndRecordSize + LongestComment);
    if (!file.seek(size - tailSize))
        return std::nullopt;
    const QByteArray tail = file.read(tailSize);
    if (tail.size() != tailSize)
        return std::nullopt;
    const qsizetype at = endRecordAt(tail);
    if (at < 0)
        return std::nullopt;
    ZipDirectory directory;
    directory.entries = u16(tail, at + 10);
    directory.size = u32(tail, at + 12);
    directory.offset = u32(tail, at + 16);
    directory.end = quint64(size - tailSize + at);
    if ((directory.entries == 0xFFFF || directory.size == 0xFFFFFFFF || directory.offset == 0xFFFFFFFF)
        && !readZip64(file, tail, at, directory))
        return std::nullopt;
    if (directory.size > directory.end || directory.offset > directory.end - directory.size)
        return std::nullopt;
    return directory;
}

} // namespace arckit
