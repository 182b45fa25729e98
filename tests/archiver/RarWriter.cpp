/*
 * Builds a RAR 4 archive in memory: a signature, a main header, one file header per member
 * followed at once by the member's data as given, then an end block. Each header passes through
 * block(), which puts its check value in front, and dosTime packs each member's time into its
 * header. The main header gets its volume flag when any member continues.
 */
#include "tests/archiver/RarWriter.h"

#include "platform/archivers/kit/ByteOrder.h"
#include "tests/archiver/ArchiveFixture.h"

#include <QtEndian>

#include <algorithm>

namespace duopane::test {
namespace {

using arckit::put16;
using arckit::put32;

// A block: its CRC (low 16 bits of the CRC-32 of everything after the CRC field) first.
QByteArray block(const QByteArray& body)
{
    QByteArray out;
    put16(out, quint16(ArchiveFixture::crc32(body) & 0xFFFF));
    return out + body;
}

quint32 dosTime(const QDateTime& when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    // Packs 2004-03-07 14:05:06 as date (24<<9)|(3<<5)|7 = 12391 and time (14<<11)|(5<<5)|3 =
    // 28835. Seconds are halved, so an odd second is lost.
    const quint32 date = quint32(((d.year() - 1980) << 9) | (d.month() << 5) | d.day());
    return (date << 16) | quint32((t.hour() << 11) | (t.minute() << 5) | (t.second() / 2));
}

} // namespace

QByteArray RarWriter::archive(const QList<Member>& members)
{
    QByteArray out("Rar!\x1A\x07\x00", 7);
    const bool volume = std::any_of(members.begin(), members.end(), [](const Member& m) { return m.continues; });
    QByteArray main;
    main += char(0x73);
    put16(main, volume ? 0x0001 : 0);
    put16(main, 13);
    put16(main, 0);
    put32(main, 0);
    out += block(main);
    for (const Member& m : members) {
        const bool folder = (m.mode & 0170000) == 040000;
        QByteArray head;
        head += char(0x74);
        put16(head, quint16(0x8000 | (folder ? 0x00E0 : 0) | (m.continues ? 0x0002 : 0) | (m.encrypted ? 0x0004 : 0)));
        put16(head, quint16(32 + m.name.size()));
        put32(head, quint32(m.data.size()));
        // A continuing member's unpacked size is written as twice the data it holds.
        put32(head, quint32(m.data.size() * (m.continues ? 2 : 1)));
        head += char(3);  // made on Unix
        put32(head, ArchiveFixture::crc32(m.data));
        put32(head, dosTime(m.when));
        head += char(20);
        head += char(m.method);
        put16(head, quint16(m.name.size()));
        put32(head, m.mode);
        head += m.name;
        out += block(head) + m.data;
    }
    QByteArray end;
    end += char(0x7B);
    put16(end, 0x4000);
    put16(end, 7);
    out += block(end);
    return out;
}

} // namespace duopane::test
