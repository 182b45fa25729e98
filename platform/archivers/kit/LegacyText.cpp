/*
 * Checks whether bytes are valid UTF-8, and turns CP932 names into UTF-8 with iconv, giving the
 * bytes back unchanged whenever that fails.
 */
#include "platform/archivers/kit/LegacyText.h"

#include <QStringDecoder>

#include <iconv.h>

namespace arckit {

bool isUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

QByteArray cp932AsUtf8(const QByteArray& bytes, bool* changed)
{
    if (changed)
        *changed = false;
    if (isUtf8(bytes))
        return bytes;
    iconv_t converter = iconv_open("UTF-8", "CP932");
    if (converter == iconv_t(-1))
        return bytes;
    // Each input byte yields at most three UTF-8 bytes, so this buffer holds any conversion in a
    // single iconv call.
    QByteArray out(bytes.size() * 3 + 4, '\0');
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    char* to = out.data();
    size_t toLeft = size_t(out.size());
    const size_t result = iconv(converter, &in, &inLeft, &to, &toLeft);
    iconv_close(converter);
    // An invalid sequence or leftover input gives back the original bytes, with changed left
    // false.
    if (result == size_t(-1) || inLeft != 0)
        return bytes;
    if (changed)
        *changed = true;
    return out.left(out.size() - qsizetype(toLeft));
}

} // namespace arckit
