#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

struct SftpAttributes;

// Builds one SFTP packet: its length is filled in when it is taken.
class SftpWriter {
public:
    explicit SftpWriter(quint8 type);
    // A request: its number follows the type.
    SftpWriter(quint8 type, quint32 id);

    SftpWriter& u8(quint8 value);
    SftpWriter& u32(quint32 value);
    SftpWriter& u64(quint64 value);
    SftpWriter& string(QByteArrayView bytes);
    SftpWriter& attributes(const SftpAttributes& attributes);
    // Room for the bytes that follow, so a WRITE's data is copied once.
    void reserve(qsizetype bytes) { m_bytes.reserve(m_bytes.size() + bytes); }
    QByteArray take();
    quint32 id() const { return m_id; }

private:
    QByteArray m_bytes;
    quint32 m_id = 0;
};
