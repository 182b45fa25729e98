/*
 * Turns the bytes of mail headers and bodies into text. ToText picks a decoder: the named charset
 * when Qt knows it, otherwise strict UTF-8, then windows-1252. DecodeEncodedWords decodes the
 * =?charset?B|Q?text?= words of a header value and passes everything around them to ToText.
 * DecodeParts walks a message from one "Content-" header line to the next, and joins the decoded
 * text/plain and text/html bodies. ConvertDate reads the day, month, year and time of a Date value
 * and shows them in the system locale's short format.
 */
#include "mail/engine/mMimeText.h"

#include "mail/engine/mTransferDecode.h"

#include <QLocale>
#include <QStringDecoder>

namespace mMimeText {
namespace {

// Unlike the named decoder in ToText, this reports whether any byte was invalid, which lets ToText
// fall back from UTF-8.
QString decodeStrict(const QByteArray& bytes, QStringDecoder& decoder, bool* ok)
{
    QString text = decoder.decode(bytes);
    *ok = !decoder.hasError();
    return text;
}

// One encoded word: =?charset?B|Q?text?=; the charset may carry an RFC 2231 language (*en).
struct EncodedWord {
    // Stays -1 when no word was found; callers stop on a negative begin.
    qsizetype begin = -1;
    qsizetype end = -1; // one past the closing "?="
    QByteArray charset;
    char method = 0;
    QByteArray payload;
};

// For example, "=?utf-8?Q?caf=C3=A9?=" found at 0 gives charset "utf-8", method 'Q', payload
// "caf=C3=A9", and end 21 (one past "?=").
EncodedWord findEncodedWord(const QByteArray& value, qsizetype from)
{
    for (qsizetype at = value.indexOf("=?", from); at >= 0; at = value.indexOf("=?", at + 2)) {
        const qsizetype q1 = value.indexOf('?', at + 2);
        // The charset must be followed by a one-letter method and a second "?". A start of any
        // other shape is skipped, and the search goes on two bytes further.
        if (q1 < 0 || q1 + 2 >= value.size() || value[q1 + 2] != '?')
            continue;
        const char method = char(QChar::toUpper(uchar(value[q1 + 1])));
        if (method != 'B' && method != 'Q')
            continue;
        const qsizetype close = value.indexOf("?=", q1 + 3);
        // A well-formed start with no closing "?=" ends the search. The rest of the value is then
        // treated as plain text.
        if (close < 0)
            return {};
        const QByteArray payload = value.mid(q1 + 3, close - q1 - 3);
        // A blank inside the payload means this was not one word, so the search goes on.
        if (payload.contains(' '))
            continue;
        QByteArray charset = value.mid(at + 2, q1 - at - 2);
        // "utf-8*en" becomes "utf-8".
        charset.truncate(charset.indexOf('*') < 0 ? charset.size() : charset.indexOf('*'));
        return {at, close + 2, charset, method, payload};
    }
    return {};
}

// An empty string counts as only space, so words with nothing between them are adjacent.
bool onlySpace(const QByteArray& bytes)
{
    for (char c : bytes) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    }
    return true;
}

// A header parameter such as charset="iso-8859-1" from a part's header block, found by its name
// in the block's lower-case copy.
QByteArray parameter(const QByteArray& block, const QByteArray& lowerBlock, const QByteArray& name)
{
    // The name is found in the lower-case copy but read from block. The value keeps its letter
    // case, and the positions agree because the copy has the same length.
    const qsizetype at = lowerBlock.indexOf(name + '=');
    if (at < 0)
        return {};
    qsizetype from = at + name.size() + 1;
    const bool quoted = from < block.size() && block[from] == '"';
    if (quoted)
        ++from;
    qsizetype to = from;
    // A quoted value runs to the next quote, or to the end of the block. An unquoted one stops at
    // a blank, a line end or ";".
    while (to < block.size() && (quoted ? block[to] != '"' : !QByteArrayView(" \t\r\n;").contains(block[to])))
        ++to;
    return block.mid(from, to - from).trimmed();
}

// text/plain or text/html, with or without parameters after it, in a lower-case header block.
bool isTextPart(const QByteArray& lower)
{
    for (const char* type : {"text/plain", "text/html"}) {
        for (qsizetype at = lower.indexOf(type); at >= 0; at = lower.indexOf(type, at + 1)) {
            const qsizetype after = at + qstrlen(type);
            // The type must end there, so "text/plainx" is not taken as text/plain.
            if (after == lower.size() || QByteArrayView("; \t\r\n").contains(lower[after]))
                return true;
        }
    }
    return false;
}

// The encoding named in a lower-case header block.
QByteArray transferEncoding(const QByteArray& lower)
{
    const QByteArray key = "content-transfer-encoding:";
    const qsizetype at = lower.indexOf(key);
    if (at < 0)
        return {};
    const qsizetype from = at + key.size();
    const qsizetype eol = lower.indexOf('\r', from);
    // The value runs to the end of its line, or to the end of the block when no CR follows.
    return lower.mid(from, eol < 0 ? -1 : eol - from).trimmed();
}

bool startsWithNoCase(QByteArrayView text, QByteArrayView lowerPrefix)
{
    return text.size() >= lowerPrefix.size() && qstrnicmp(text.data(), lowerPrefix.data(), lowerPrefix.size()) == 0;
}

// Where the next part's header lines begin: a line starting "Content-", in any letter case.
qsizetype nextPartHeader(QByteArrayView message, qsizetype from)
{
    static constexpr QByteArrayView key("content-");
    // Only a search from the very start can accept a "Content-" line at offset 0. Later searches
    // begin past from and need a CR LF before the line.
    if (from == 0 && startsWithNoCase(message, key))
        return 0;
    for (qsizetype lf = message.indexOf('\n', from + 1); lf >= 0; lf = message.indexOf('\n', lf + 1)) {
        // Because lf is found at from + 1 or later, lf - 1 is always in range.
        if (message[lf - 1] == '\r' && startsWithNoCase(message.sliced(lf + 1), key))
            return lf + 1;
    }
    return -1;
}

// A part's body stops before the boundary line ("--" and the boundary, no blanks) that opens the
// next part; blank lines around it are not part of the text.
QByteArray withoutBoundaryTail(QByteArray body)
{
    // For example, "Hi\r\n-- \r\n--b\r\n--b--\r\n" becomes "Hi\r\n-- ": both boundary lines go,
    // but the signature line "-- " stays because it has a blank in it.
    for (;;) {
        while (body.endsWith("\r\n"))
            body.chop(2);
        const qsizetype lastBreak = body.lastIndexOf("\r\n");
        const QByteArray lastLine = body.sliced(lastBreak < 0 ? 0 : lastBreak + 2);
        if (lastLine.size() < 3 || !lastLine.startsWith("--") || lastLine.contains(' '))
            return body;
        body.truncate(lastBreak < 0 ? 0 : lastBreak);
    }
}

// 1 to 12 for an English month name or its first three letters, 0 for anything else.
int monthNumber(QStringView word)
{
    static const char* const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    if (word.size() < 3)
        return 0;
    for (int m = 0; m < 12; ++m) {
        // Only the first three letters are compared, so "March" gives 3.
        if (word.first(3).compare(QLatin1String(months[m]), Qt::CaseInsensitive) == 0)
            return m + 1;
    }
    return 0;
}

// "H:mm" or "H:mm:ss"; the zone may follow without a blank ("00:01+0000").
QTime clockTime(QStringView word)
{
    // Each field takes at most two digits, and there are at most three fields. For example, "9:05"
    // gives 09:05:00, while "905" has no colon and gives an invalid time.
    int parts[3] = {0, 0, 0};
    int count = 0;
    int digits = 0;
    qsizetype at = 0;
    for (; at < word.size(); ++at) {
        const char16_t c = word[at].unicode();
        if (c >= '0' && c <= '9' && digits < 2) {
            parts[count] = parts[count] * 10 + (c - '0');
            ++digits;
        } else if (c == ':' && digits > 0 && count < 2) {
            ++count;
            digits = 0;
        } else {
            break;
        }
    }
    const bool zoneOrEnd = at == word.size() || word[at] == '+' || word[at] == '-';
    // Trailing text other than a zone sign makes the time invalid. For example, "10:30am" is
    // invalid.
    if (count == 0 || digits == 0 || !zoneOrEnd)
        return {};
    return QTime(parts[0], parts[1], parts[2]);
}

// Day, month name, year (two digits: 90 and below are 20xx) and time, maybe followed by "PM".
QDateTime momentOf(const QList<QStringView>& words)
{
    if (words.size() < 4)
        return {};
    bool dayOk = false;
    bool yearOk = false;
    const int day = words[0].toInt(&dayOk);
    int year = words[2].toInt(&yearOk);
    // Years of two digits are widened: "05" gives 2005 and "97" gives 1997. Any year that is
    // neither two nor four digits is refused.
    if (words[2].size() == 2)
        year += year <= 90 ? 2000 : 1900;
    else
        yearOk = yearOk && words[2].size() == 4;
    QTime time = clockTime(words[3]);
    if (words.size() > 4 && words[4].compare(QLatin1String("PM"), Qt::CaseInsensitive) == 0 && time.isValid())
        time = QTime(time.hour() + 12, time.minute(), time.second());
    // An unknown month name gives month 0, which makes the date invalid and so the whole moment
    // invalid.
    const QDate date(year, monthNumber(words[1]), day);
    if (!dayOk || !yearOk || !date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

QByteArray decodeBody(const QByteArray& body, const QByteArray& encoding)
{
    // Encodings other than these two, such as 7bit, 8bit or none, are returned unchanged.
    if (encoding == "base64")
        return mTransferDecode::Base64(body);
    if (encoding == "quoted-printable")
        return mTransferDecode::QuotedPrintable(body, mTransferDecode::Body);
    return body;
}

} // namespace

QString ToText(const QByteArray& bytes, const QByteArray& charset)
{
    bool ok = false;
    if (!charset.isEmpty()) {
        // A charset Qt does not know falls through to UTF-8 and then windows-1252, the same as no
        // charset at all.
        QStringDecoder named(charset.constData(), QStringDecoder::Flag::Stateless);
        if (named.isValid())
            return named.decode(bytes);
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decodeStrict(bytes, utf8, &ok);
    if (ok)
        return text;
    QStringDecoder western("windows-1252", QStringDecoder::Flag::Stateless);
    // If the windows-1252 codec is not available, each byte becomes the Latin-1 character of the
    // same value.
    return western.isValid() ? western.decode(bytes) : QString::fromLatin1(bytes);
}

QString DecodeEncodedWords(const QByteArray& value)
{
    QString result;
    QByteArray pending; // the bytes of adjacent words of one charset, not yet decoded
    QByteArray pendingCharset;
    bool afterWord = false;
    qsizetype done = 0;
    for (EncodedWord word = findEncodedWord(value, 0); word.begin >= 0; word = findEncodedWord(value, done)) {
        const QByteArray between = value.mid(done, word.begin - done);
        // Blanks between two encoded words are dropped. Plain text between words, or before the
        // first word, is kept.
        const bool adjacent = afterWord && onlySpace(between);
        // Bytes of adjacent words in the same charset (compared without case) are decoded
        // together, so a character split across two words comes out whole. A change of charset
        // decodes what has collected so far.
        if (!adjacent || qstricmp(word.charset.constData(), pendingCharset.constData()) != 0) {
            result += ToText(std::exchange(pending, {}), pendingCharset);
            if (!adjacent)
                result += ToText(between);
        }
        pending += word.method == 'B' ? mTransferDecode::Base64(word.payload)
                                      : mTransferDecode::QuotedPrintable(word.payload, mTransferDecode::EncodedWord);
        pendingCharset = word.charset;
        done = word.end;
        afterWord = true;
    }
    result += ToText(pending, pendingCharset);
    return result + ToText(value.mid(done));
}

// Each part begins at a "Content-" line, and its header block ends at the first empty line after
// it. Its body ends at the CR LF before the next "Content-" line. Only text parts are kept, each
// followed by CR LF.
QString DecodeParts(const QByteArray& message)
{
    QString result;
    qsizetype from = 0;
    for (;;) {
        const qsizetype header = nextPartHeader(message, from);
        if (header < 0)
            break;
        const qsizetype blank = message.indexOf("\r\n\r\n", header);
        // A header block with no empty line after it ends the walk.
        if (blank < 0)
            break;
        const QByteArray block = message.mid(header, blank - header);
        const QByteArray lowerBlock = block.toLower();
        const qsizetype bodyStart = blank + 4;
        const qsizetype next = nextPartHeader(message, bodyStart);
        const qsizetype bodyEnd = next < 0 ? message.size() : next - 2;
        // Resuming at bodyEnd, which is next - 2, makes the next search find the same "Content-"
        // line at next, because the LF before it lies after bodyEnd.
        from = qMax(bodyEnd, bodyStart);
        if (!isTextPart(lowerBlock))
            continue;
        const QByteArray body = withoutBoundaryTail(message.mid(bodyStart, bodyEnd - bodyStart));
        result += ToText(decodeBody(body, transferEncoding(lowerBlock)), parameter(block, lowerBlock, "charset"))
            + "\r\n";
    }
    return result;
}

QString ConvertDate(const QString& text, QDateTime* when)
{
    QStringView rest(text);
    const qsizetype comma = rest.indexOf(',');
    if (comma >= 0)
        rest = rest.sliced(comma + 1);
    // A weekday ending in a comma is dropped. The remaining words are split on blanks, and any
    // zone word after the time is not applied.
    const QDateTime moment = momentOf(rest.trimmed().split(' ', Qt::SkipEmptyParts));
    if (when)
        *when = moment;
    // When the date cannot be read, when gets an invalid QDateTime and the trimmed original text
    // is shown as it is.
    if (!moment.isValid())
        return text.trimmed();
    const QLocale system = QLocale::system();
    return system.toString(moment.date(), QLocale::ShortFormat) + ' '
        + system.toString(moment.time(), QLocale::ShortFormat);
}

// The needle must already be in lower case; only ASCII letters of text are compared without case.
// An empty needle matches at from while from is within text.
qsizetype IndexOfNoCase(QByteArrayView text, QByteArrayView lowerNeedle, qsizetype from)
{
    if (lowerNeedle.isEmpty())
        return from <= text.size() ? from : -1;
    for (qsizetype at = from; at + lowerNeedle.size() <= text.size(); ++at) {
        const char c = text[at];
        if ((c >= 'A' && c <= 'Z' ? char(c + 32) : c) == lowerNeedle.front()
            && startsWithNoCase(text.sliced(at), lowerNeedle))
            return at;
    }
    return -1;
}

} // namespace mMimeText
