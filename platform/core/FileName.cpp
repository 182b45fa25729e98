/*
 * Converts file names between raw bytes and QString without loss. Valid UTF-8 is decoded as usual,
 * and each byte that starts no valid sequence becomes the single character kEscapeBase plus that
 * byte, which EncodeFileName turns back into the byte. Such bytes are always 0x80 or above, so
 * escapes fall in U+DC80..U+DCFF, lone low surrogates that a valid sequence never yields.
 */
#include "platform/core/FileName.h"

namespace platform {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// The length of the valid UTF-8 sequence at bytes[i], or 0 when none starts there.
int validSequenceLength(const QByteArray& bytes, qsizetype i)
{
    const quint8 lead = quint8(bytes.at(i));
    int length = 0;
    char32_t minimum = 0;
    char32_t code = 0;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, minimum = 0x80, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, minimum = 0x800, code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, minimum = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the name counts as invalid, so its lead byte gets escaped.
    if (i + length > bytes.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        const quint8 next = quint8(bytes.at(i + k));
        if ((next & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (next & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    // Overlong forms, values past U+10FFFF and surrogates are rejected. For example, E0 80 80
    // gives code 0, which is below 0x800, so the result is 0.
    return code < minimum || code > 0x10FFFF || surrogate ? 0 : length;
}

} // namespace

QString DecodeFileName(const QByteArray& bytes)
{
    qsizetype i = 0;
    while (i < bytes.size()) {
        const int length = validSequenceLength(bytes, i);
        if (length == 0)
            break;
        i += length;
    }
    if (i == bytes.size())
        return QString::fromUtf8(bytes);   // the usual case, decoded in one go
    // Decoding starts again from the first invalid byte, and runStart stays 0 so the valid prefix
    // goes out with the first run. For 61 FF 62 the result is "a", U+DCFF, "b".
    QString name;
    name.reserve(bytes.size());
    qsizetype runStart = 0;
    while (i < bytes.size()) {
        const int length = validSequenceLength(bytes, i);
        if (length > 0) {
            i += length;
            continue;
        }
        name += QString::fromUtf8(bytes.constData() + runStart, i - runStart);
        name += QChar(char16_t(kEscapeBase + quint8(bytes.at(i))));
        runStart = ++i;
    }
    name += QString::fromUtf8(bytes.constData() + runStart, i - runStart);
    return name;
}

QByteArray EncodeFileName(const QString& name)
{
    QByteArray bytes;
    bytes.reserve(name.size());
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t u = name.at(i).unicode();
        const bool escaped = u >= kEscapeBase + 0x80 && u <= kEscapeBase + 0xFF;
        // A character in the escape range right after a high surrogate is the low half of a real
        // pair, so it stays text.
        const bool pairedLow = i > 0 && name.at(i - 1).isHighSurrogate();
        if (!escaped || pairedLow)
            continue;
        bytes += QStringView(name).mid(runStart, i - runStart).toUtf8();
        bytes += char(u - kEscapeBase);
        runStart = i + 1;
    }
    bytes += QStringView(name).mid(runStart).toUtf8();
    return bytes;
}

} // namespace platform
