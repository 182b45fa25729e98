/*
 * Writes ZIP members with the traditional PKWARE cipher behind libzip's back. prepare reads a file
 * twice: first for its CRC and size, then to deflate and encipher it into a temp file.
 * readPrepared serves that file to libzip as a source whose stat calls it deflated and
 * unencrypted, so libzip copies it byte for byte. Once the archive is closed, markEncrypted walks
 * the central directory and sets flag bit 0 in both headers of each named member.
 */
#include "platform/archivers/infozip32/ZipCryptoSource.h"

#include "platform/archivers/kit/ByteOrder.h"
#include "platform/archivers/kit/ZipDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryFile>

#include <algorithm>
#include <cstring>
#include <memory>
#include <zlib.h>

namespace arckit {
namespace {

// The cipher's three keys, as the ZIP application note gives them.
class ZipCipher {
public:
    // Keys are seeded by running every password byte through update; an empty password leaves the
    // initial keys.
    explicit ZipCipher(const QByteArray& password)
    {
        for (const char c : password)
            update(quint8(c));
    }
    quint8 encrypt(quint8 plain)
    {
        // The mask comes from key 2 before the update, and the update takes the plain byte, so a
        // reader can recover each byte before advancing the keys the same way.
        const quint32 t = (m_keys[2] | 2) & 0xffff;
        const quint8 mask = quint8((t * (t ^ 1)) >> 8);
        update(plain);
        return plain ^ mask;
    }
    void encrypt(char* data, qsizetype size)
    {
        for (qsizetype i = 0; i < size; ++i)
            data[i] = char(encrypt(quint8(data[i])));
    }

private:
    // One CRC-32 step over a byte, using zlib's table.
    static quint32 crc(quint32 value, quint8 byte) { return get_crc_table()[(value ^ byte) & 0xff] ^ (value >> 8); }
    void update(quint8 c)
    {
        m_keys[0] = crc(m_keys[0], c);
        // 134775813 is the multiplier of the note's linear congruential step; the arithmetic wraps
        // modulo 2^32.
        m_keys[1] = (m_keys[1] + (m_keys[0] & 0xff)) * 134775813u + 1;
        m_keys[2] = crc(m_keys[2], quint8(m_keys[1] >> 24));
    }
    quint32 m_keys[3] = {0x12345678u, 0x23456789u, 0x34567890u};
};

// The encrypted data in a scratch file and what libzip is told about it.
struct Prepared {
    QTemporaryFile data;
    qint64 size = 0;      // of the plain file
    // 12 header bytes plus the deflated, enciphered bytes; this is what libzip records as the
    // compressed size.
    qint64 packed = 0;    // encryption header and data
    quint32 crc = 0;
    std::time_t mtime = 0;
    zip_error_t error;
};

bool writeAll(QFile& out, QByteArray bytes, ZipCipher& cipher, qint64& packed)
{
    // bytes is a copy, so enciphering it leaves the caller's buffer plain.
    cipher.encrypt(bytes.data(), bytes.size());
    packed += bytes.size();
    return out.write(bytes) == bytes.size();
}

// The CRC of the plain bytes, then the bytes deflated and encrypted into the scratch file.
bool prepare(Prepared& p, const QString& path, int level, const QByteArray& password)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly) || !p.data.open())
        return false;
    // The header's last byte lets unzip check the password: the CRC's high byte. The CRC comes
    // first, so the file is read twice.
    quint32 crc = crc32(0, nullptr, 0);
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 16);
        if (chunk.isEmpty())
            return false;  // nothing read before the end: the file cannot be read
        crc = crc32(crc, reinterpret_cast<const Bytef*>(chunk.constData()), uInt(chunk.size()));
        p.size += chunk.size();
    }
    p.crc = crc;
    ZipCipher cipher(password);
    // The 12-byte header: 11 random bytes, then the CRC's high byte; a CRC of 0x1A2B3C4D gives
    // 0x1A.
    QByteArray header(12, '\0');
    for (int i = 0; i < 11; ++i)
        header[i] = char(QRandomGenerator::system()->generate());
    header[11] = char(crc >> 24);
    // The header goes through the same cipher first, so its state carries into the data, as a
    // reader deciphers the header and then the data.
    if (!writeAll(p.data, header, cipher, p.packed) || !in.seek(0))
        return false;
    // Deflated even at level 0 (stored blocks): libzip would take a stored member's bytes for its
    // content and count its CRC and size over the cipher text.
    z_stream z {};
    // windowBits -15 gives raw deflate with no zlib wrapper, the form ZIP members hold.
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    // deflateEnd runs on every return from here on.
    std::unique_ptr<z_stream, int (*)(z_stream*)> cleanup(&z, deflateEnd);
    QByteArray out(1 << 16, '\0');
    for (bool last = false; !last;) {
        QByteArray chunk = in.read(1 << 16);
        // An empty file reads nothing at once, so last is already set and Z_FINISH still writes
        // the end of an empty stream.
        last = in.atEnd() || chunk.isEmpty();
        z.next_in = reinterpret_cast<Bytef*>(chunk.data());
        z.avail_in = uInt(chunk.size());
        int rc = Z_OK;
        do {
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = uInt(out.size());
            rc = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            if (rc == Z_STREAM_ERROR || !writeAll(p.data, out.left(out.size() - z.avail_out), cipher, p.packed))
                return false;
        } while (z.avail_out == 0 || (last && rc != Z_STREAM_END));
    }
    p.mtime = QFileInfo(path).lastModified().toSecsSinceEpoch();
    // The file is rewound so libzip's reads start at the header.
    return p.data.flush() && p.data.seek(0);
}

// libzip's callback for the prepared file; the Prepared object belongs to the source and is
// deleted on ZIP_SOURCE_FREE.
zip_int64_t readPrepared(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* p = static_cast<Prepared*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN: return p->data.seek(0) ? 0 : -1;
    case ZIP_SOURCE_READ: return p->data.read(static_cast<char*>(data), qint64(length));
    case ZIP_SOURCE_CLOSE: return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC | ZIP_STAT_MTIME
            | ZIP_STAT_ENCRYPTION_METHOD;
        st->size = zip_uint64_t(p->size);
        st->comp_size = zip_uint64_t(p->packed);
        st->comp_method = ZIP_CM_DEFLATE;
        // Already encrypted: libzip is to copy the bytes, not encrypt them again.
        st->encryption_method = ZIP_EM_NONE;
        st->crc = p->crc;
        st->mtime = p->mtime;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&p->error, data, length);
    // Deleting Prepared also removes its QTemporaryFile, which removes itself by default.
    case ZIP_SOURCE_FREE: delete p; return 0;
    case ZIP_SOURCE_SUPPORTS:
        // -1 ends the list of supported commands.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default: zip_error_set(&p->error, ZIP_ER_OPNOTSUPP, 0); return -1;
    }
}

bool setFlag(QFile& file, qint64 at)
{
    // The general-purpose flag is little-endian, so bit 0 (encrypted) lies in the first byte.
    char flags[2];
    if (!file.seek(at) || file.read(flags, 2) != 2)
        return false;
    flags[0] = char(flags[0] | 1);
    return file.seek(at) && file.write(flags, 2) == 2;
}

// The local header offset of a central directory entry, from its ZIP64 field when it has one.
quint64 localOffset(const QByteArray& cd, qsizetype at)
{
    // The local header offset sits at +42 of a central entry; 0xffffffff means it is kept in the
    // ZIP64 extra field.
    quint64 offset = u32(cd, at + 42);
    if (offset != 0xffffffffu)
        return offset;
    // Extra fields follow the 46-byte fixed part and the name, whose length is at +28; their total
    // length is at +30.
    const qsizetype extra = at + 46 + u16(cd, at + 28);
    const qsizetype end = std::min<qsizetype>(cd.size(), extra + u16(cd, at + 30));
    // Each block is an id (2 bytes), a size (2 bytes) and its data; id 1 is ZIP64.
    for (qsizetype e = extra; e + 4 <= end; e += 4 + u16(cd, e + 2)) {
        if (u16(cd, e) != 1)
            continue;
        qsizetype field = e + 4;
        // The ZIP64 field holds only the values that overflowed, in this order: original size
        // (+24), compressed size (+20), then offset. With both sizes saturated, the offset starts
        // 16 bytes in.
        field += u32(cd, at + 24) == 0xffffffffu ? 8 : 0;
        field += u32(cd, at + 20) == 0xffffffffu ? 8 : 0;
        // A truncated field gives 0.
        return field + 8 <= end ? u64(cd, field) : 0;
    }
    return 0;
}

} // namespace

zip_source_t* zipCryptoSource(zip_t* zip, const QString& path, int level, const QByteArray& password)
{
    auto prepared = std::make_unique<Prepared>();
    prepared->data.setFileTemplate(QDir::tempPath() + QStringLiteral("/duopane-zip-XXXXXX"));
    zip_error_init(&prepared->error);
    if (!prepare(*prepared, path, level, password)) {
        // The failure is recorded as a read error on the archive itself.
        zip_error_set(zip_get_error(zip), ZIP_ER_READ, 0);
        return nullptr;
    }
    zip_source_t* source = zip_source_function(zip, readPrepared, prepared.get());
    // Ownership passes to libzip only when the source exists; otherwise the unique_ptr deletes
    // Prepared here.
    if (source)
        prepared.release();
    return source;
}

bool markEncrypted(const QString& archive, const QSet<QByteArray>& members)
{
    QFile file(archive);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const std::optional<ZipDirectory> directory = findZipDirectory(file);
    if (!directory || !file.seek(qint64(directory->offset)))
        return false;
    const QByteArray cd = file.read(qint64(directory->size));
    qsizetype at = 0;
    for (quint64 i = 0; i < directory->entries; ++i) {
        // Each central entry must start with PK\1\2; anything else stops the walk with failure.
        if (at + 46 > cd.size() || cd.mid(at, 4) != QByteArray("PK\x01\x02", 4))
            return false;
        const qsizetype nameLength = u16(cd, at + 28);
        const QByteArray name = cd.mid(at + 46, nameLength);
        if (members.contains(name)
            && !(setFlag(file, qint64(directory->offset) + at + 8) && setFlag(file, qint64(localOffset(cd, at)) + 6)))
            return false;
        // Entry length: 46 + name + extra + comment, e.g. 46 + 10 + 0 + 0 = 56.
        at += 46 + nameLength + u16(cd, at + 30) + u16(cd, at + 32);
    }
    return file.flush();
}

} // namespace arckit
