/*
 * Walks a view of one packet with a cursor. take() is the one bounds check every read goes
 * through, and once it fails the reader stays broken. Strings come back as views into the packet's
 * own bytes.
 */
#include "ftp/engine/SftpReader.h"

#include "ftp/engine/SftpAttributes.h"

#include <QtEndian>

bool SftpReader::take(qsizetype count)
{
    if (!m_ok || count < 0 || remaining() < count) {
        m_ok = false;
        return false;
    }
    m_at += count;
    return true;
}

quint8 SftpReader::u8()
{
    return take(1) ? quint8(m_bytes[m_at - 1]) : 0;
}

quint32 SftpReader::u32()
{
    return take(4) ? qFromBigEndian<quint32>(m_bytes.data() + m_at - 4) : 0;
}

quint64 SftpReader::u64()
{
    return take(8) ? qFromBigEndian<quint64>(m_bytes.data() + m_at - 8) : 0;
}

QByteArrayView SftpReader::string()
{
    const quint32 length = u32();
    // A length beyond what is left, say 20 with 10 remaining, gives an empty view and breaks the
    // reader.
    if (!take(qsizetype(length)))
        return {};
    return m_bytes.sliced(m_at - qsizetype(length), qsizetype(length));
}

// Extended attributes (name and value pairs) are read past; nothing here uses them.
SftpAttributes SftpReader::attributes()
{
    SftpAttributes a;
    a.flags = u32();
    if (a.flags & SftpAttributes::HasSize)
        a.size = qint64(u64());
    if (a.flags & SftpAttributes::HasOwner) {
        a.uid = u32();
        a.gid = u32();
    }
    if (a.flags & SftpAttributes::HasPermissions)
        a.permissions = u32();
    if (a.flags & SftpAttributes::HasTimes) {
        a.accessTime = u32();
        a.modifyTime = u32();
    }
    if (a.flags & SftpAttributes::HasExtended) {
        const quint32 count = u32();
        // Checking m_ok ends a count the packet cannot hold as soon as its bytes run out.
        for (quint32 i = 0; i < count && m_ok; ++i) {
            string();
            string();
        }
    }
    return a;
}
