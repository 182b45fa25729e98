#include "ftp/engine/SftpWriter.h"

#include "ftp/engine/SftpAttributes.h"

#include <QtEndian>

SftpWriter::SftpWriter(quint8 type)
{
    m_bytes.reserve(64);
    u32(0);
    u8(type);
}

SftpWriter::SftpWriter(quint8 type, quint32 id) : SftpWriter(type)
{
    m_id = id;
    u32(id);
}

SftpWriter& SftpWriter::u8(quint8 value)
{
    m_bytes.append(char(value));
    return *this;
}

SftpWriter& SftpWriter::u32(quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    m_bytes.append(bytes, 4);
    return *this;
}

SftpWriter& SftpWriter::u64(quint64 value)
{
    char bytes[8];
    qToBigEndian(value, bytes);
    m_bytes.append(bytes, 8);
    return *this;
}

SftpWriter& SftpWriter::string(QByteArrayView bytes)
{
    u32(quint32(bytes.size()));
    m_bytes.append(bytes.data(), bytes.size());
    return *this;
}

SftpWriter& SftpWriter::attributes(const SftpAttributes& attributes)
{
    u32(attributes.flags);
    if (attributes.flags & SftpAttributes::HasSize)
        u64(quint64(attributes.size));
    if (attributes.flags & SftpAttributes::HasOwner)
        u32(attributes.uid).u32(attributes.gid);
    if (attributes.flags & SftpAttributes::HasPermissions)
        u32(attributes.permissions);
    if (attributes.flags & SftpAttributes::HasTimes)
        u32(attributes.accessTime).u32(attributes.modifyTime);
    return *this;
}

QByteArray SftpWriter::take()
{
    qToBigEndian(quint32(m_bytes.size() - 4), m_bytes.data());
    return std::move(m_bytes);
}
