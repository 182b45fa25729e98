#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

struct SftpAttributes;

// Takes one SFTP packet's body apart. Reading past its end gives zeros and marks it broken, so
// a short or lying packet from the server is seen once, at ok().
class SftpReader {
public:
    explicit SftpReader(QByteArrayView bytes) : m_bytes(bytes) {}

    quint8 u8();
    quint32 u32();
    quint64 u64();
    QByteArrayView string();
    SftpAttributes attributes();
    bool ok() const { return m_ok; }
    qsizetype remaining() const { return m_bytes.size() - m_at; }

private:
    bool take(qsizetype count);

    QByteArrayView m_bytes;
    qsizetype m_at = 0;
    bool m_ok = true;
};
