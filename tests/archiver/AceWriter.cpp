/*
 * Builds an ACE archive in memory for the archiver tests. It writes one main header block, then
 * for each member a header block followed by the member's bytes unchanged. block() puts a 16-bit
 * check value and the body length in front of each header body.
 */
#include "tests/archiver/AceWriter.h"

#include "platform/archivers/kit/ByteOrder.h"
#include "tests/archiver/ArchiveFixture.h"

namespace duopane::test {

namespace {

using arckit::put16;
using arckit::put32;

QByteArray block(const QByteArray& body)
{
    QByteArray out;
    // The check value is the low 16 bits of the complemented ArchiveFixture::crc32 of the body, so
    // a body changed after this call no longer matches its prefix.
    put16(out, quint16(~ArchiveFixture::crc32(body) & 0xFFFF));
    put16(out, quint16(body.size()));
    return out + body;
}

// 2004-03-07 17:30:08 as a DOS date and time.
constexpr quint32 stamp = (quint32((24 << 9) | (3 << 5) | 7) << 16) | quint32((17 << 11) | (30 << 5) | 4);

} // namespace

QByteArray aceArchive(const QList<QPair<QByteArray, QByteArray>>& members)
{
    QByteArray main;
    main += char(0);
    put16(main, 0);
    main += "**ACE**";
    main += char(10);
    main += char(10);
    main += char(0);
    main += char(0);
    put32(main, stamp);
    main += QByteArray(8, '\0');
    main += char(0);
    QByteArray out = block(main);
    for (const auto& [name, data] : members) {
        QByteArray h;
        h += char(1);
        put16(h, 0x0001);
        // Both size fields are the data size, because the member is stored and its packed and
        // unpacked sizes are equal.
        put32(h, quint32(data.size()));
        put32(h, quint32(data.size()));
        put32(h, stamp);
        put32(h, 0x20);
        put32(h, ~ArchiveFixture::crc32(data));
        put32(h, 0);  // stored
        put16(h, 0);
        put16(h, quint16(name.size()));
        h += name;
        // The member's data follows its header block as is. The name comes before it inside the
        // header, its length written as 16 bits.
        out += block(h) + data;
    }
    return out;
}

} // namespace duopane::test
