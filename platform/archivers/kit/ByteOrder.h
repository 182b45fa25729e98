/*
 * Reads unsigned little-endian integers of 16, 32 and 64 bits at a byte offset, and appends 16-
 * and 32-bit ones low byte first, as archive headers store them.
 */
#pragma once

#include <QByteArray>
#include <QtEndian>

// Little-endian fields of archive headers. Callers check the bounds first.
namespace arckit {

inline quint16 u16(const QByteArray& d, qsizetype at)
{
    return qFromLittleEndian<quint16>(d.constData() + at);
}

inline quint32 u32(const QByteArray& d, qsizetype at)
{
    return qFromLittleEndian<quint32>(d.constData() + at);
}

inline quint64 u64(const QByteArray& d, qsizetype at)
{
    return qFromLittleEndian<quint64>(d.constData() + at);
}

inline void put16(QByteArray& out, quint16 v)
{
    out += char(v & 0xFF);
    out += char(v >> 8);
}

inline void put32(QByteArray& out, quint32 v)
{
    // The low half goes first, so 0x11223344 is written as 44 33 22 11.
    put16(out, quint16(v & 0xFFFF));
    put16(out, quint16(v >> 16));
}

} // namespace arckit
