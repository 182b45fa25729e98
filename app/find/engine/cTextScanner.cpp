/*
 * Scan reads a file block by block and decides from the first block whether to skip it as binary
 * and how to read it. m_region holds the carried tail of the previous block followed by the new
 * data, either raw bytes or text re-encoded as UTF-8. Each round searches the whole region; on a
 * hit, lineOf cuts out and shortens the line. Otherwise carryStart keeps the last partial line, at
 * most CarryMax bytes, at the front. Decoding modes read into m_raw and go through m_decoder,
 * whose state spans blocks so a character split between reads is joined.
 */
#include "app/find/engine/cTextScanner.h"

#include <cerrno>
#include <cstring>

namespace {

using Status = cTextScanner::Outcome::Status;

constexpr int LineLead = 40;     // characters kept before a match that sits far into a long line
// This is the longest line shown before its tail is cut with an ellipsis.
constexpr int LineMost = 240;

// Valid UTF-8, allowing a sequence cut off by the end of the block.
bool isValidUtf8(const unsigned char* s, qint64 size)
{
    qint64 i = 0;
    while (i < size) {
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        // Only lead-byte ranges and continuation-byte patterns are checked. Leads 0x80–0xC1 get -1
        // and fail. A block ending in 0xE2 0x82 counts as valid because the sequence is simply cut
        // off.
        const int more = s[i] >= 0xF0 && s[i] <= 0xF4 ? 3 : s[i] >= 0xE0 ? 2 : s[i] >= 0xC2 && s[i] < 0xE0 ? 1 : -1;
        if (more < 0 || s[i] > 0xF4)
            return false;
        for (int k = 1; k <= more; ++k) {
            if (i + k >= size)
                return true;
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
        }
        i += more + 1;
    }
    return true;
}

cTextScanner::Outcome ending(Status status, int error = 0)
{
    cTextScanner::Outcome outcome;
    outcome.status = status;
    outcome.error = error;
    return outcome;
}

QString decoded(const char* bytes, qint64 size, bool utf8)
{
    return utf8 ? QString::fromUtf8(bytes, size) : QString::fromLatin1(bytes, size);
}

} // namespace

cTextScanner::cTextScanner(const cTextMatcher& matcher, TextEncoding encoding, bool searchBinary,
                           const std::atomic<bool>& stop)
    : m_matcher(matcher), m_encoding(encoding), m_searchBinary(searchBinary), m_stop(stop),
      m_region(std::size_t(CarryMax + 2 * BlockSize)), m_raw(std::size_t(BlockSize))
{
}

cTextScanner::Outcome cTextScanner::Scan(BlockSource& source)
{
    // The scanner is reused across files, so the previous file's mode and decoder are cleared
    // here.
    m_mode = Mode::Bytes;
    m_decoder.reset();
    qint64 carried = 0;
    bool first = true;
    for (;;) {
        if (m_stop.load(std::memory_order_relaxed))
            return ending(Status::Stopped);
        // Bytes that need no decoding are read straight behind the carried line.
        char* into = m_mode == Mode::Bytes ? m_region.data() + carried : m_raw.data();
        const qint64 got = source.Read(into, BlockSize);
        if (got < 0)
            return ending(Status::Failed, errno);
        // The region was already searched in full, including its carried tail, so end of file
        // means no match.
        if (got == 0)
            return ending(Status::NoMatch);
        qint64 size = carried + got;
        if (first) {
            first = false;
            qint64 skip = 0;
            if (!chooseMode(into, got, &skip))
                return ending(Status::Binary);
            if (m_mode != Mode::Bytes) {
                // On the first read the mode is Bytes, so the block sits in m_region at 0. If
                // chooseMode picks a decoding mode, the bytes past the BOM are copied to m_raw and
                // decoded back into the region from 0.
                std::memcpy(m_raw.data(), into + skip, std::size_t(got - skip));
                size = append(m_raw.data(), got - skip, 0);
            } else if (skip > 0) {
                // With a UTF-8 BOM, the data is shifted down so the BOM is never searched or
                // shown.
                std::memmove(into, into + skip, std::size_t(got - skip));
                size -= skip;
            }
        } else if (m_mode != Mode::Bytes) {
            size = append(m_raw.data(), got, carried);
        }
        if (const auto match = m_matcher.Find(m_region.data(), std::size_t(size)))
            return lineOf(m_region.data(), size, *match);
        // Example: size 300000 with the last newline at 10 gives afterLine 11 and size - CarryMax
        // 234464, so the last 65536 bytes are kept. A match lying wholly in the kept bytes would
        // already have been returned, so searching them again only finds matches that reach into
        // the next block.
        const qint64 keep = carryStart(m_region.data(), size);
        carried = size - keep;
        std::memmove(m_region.data(), m_region.data() + keep, std::size_t(carried));
    }
}

bool cTextScanner::chooseMode(const char* block, qint64 size, qint64* skip)
{
    const auto* b = reinterpret_cast<const unsigned char*>(block);
    const bool bomUtf8 = size >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF;
    const bool bomLE = size >= 2 && b[0] == 0xFF && b[1] == 0xFE;
    const bool bomBE = size >= 2 && b[0] == 0xFE && b[1] == 0xFF;
    // UTF-16 is settled before the NUL test because UTF-16 text has zero bytes in its ASCII
    // characters. Forced UTF-16 without a BOM is read little-endian with nothing skipped.
    if (m_encoding == TextEncoding::Utf16 || (m_encoding == TextEncoding::Detect && (bomLE || bomBE))) {
        m_mode = bomBE ? Mode::Utf16BE : Mode::Utf16LE;
        *skip = bomLE || bomBE ? 2 : 0;
        m_decoder = std::make_unique<QStringDecoder>(bomBE ? QStringConverter::Utf16BE : QStringConverter::Utf16LE);
        return true;
    }
    // Only the first block is tested for NUL bytes.
    if (!m_searchBinary && std::memchr(block, 0, std::size_t(size)))
        return false;
    if (bomUtf8 && m_encoding != TextEncoding::Latin1) {
        *skip = 3;
        return true;
    }
    // Latin-1 decoding matters only for a needle that needs UTF-8; an ASCII needle is found in
    // Latin-1 bytes directly, so the mode stays Bytes. In Detect mode, Latin-1 is chosen only when
    // the first block is not valid UTF-8.
    const bool latin1 = m_encoding == TextEncoding::Latin1
        || (m_encoding == TextEncoding::Detect && m_matcher.NeedsUtf8() && !isValidUtf8(b, size));
    if (latin1 && m_matcher.NeedsUtf8()) {
        m_mode = Mode::Latin1;
        m_decoder = std::make_unique<QStringDecoder>(QStringConverter::Latin1);
    }
    return true;
}

qint64 cTextScanner::append(const char* block, qint64 size, qint64 at)
{
    const QString text = m_decoder->decode(QByteArrayView(block, size));
    const QByteArray utf8 = text.toUtf8();
    std::memcpy(m_region.data() + at, utf8.constData(), std::size_t(utf8.size()));
    // The return value is the region's new filled size: at plus the UTF-8 length of the text
    // decoded so far.
    return at + utf8.size();
}

qint64 cTextScanner::carryStart(const char* region, qint64 size)
{
    const void* newline = memrchr(region, '\n', std::size_t(size));
    const qint64 afterLine = newline ? static_cast<const char*>(newline) - region + 1 : 0;
    // The result is the offset where the kept bytes begin: just after the last newline, but never
    // further back than CarryMax bytes from the end.
    return std::max(afterLine, size - CarryMax);
}

cTextScanner::Outcome cTextScanner::lineOf(const char* region, qint64 size, const cTextMatcher::Match& match) const
{
    const auto start = qint64(match.start);
    const qint64 end = start + qint64(match.length);
    const void* before = memrchr(region, '\n', std::size_t(start));
    const qint64 lineStart = before ? static_cast<const char*>(before) - region + 1 : 0;
    const void* after = std::memchr(region + end, '\n', std::size_t(size - end));
    qint64 lineEnd = after ? static_cast<const char*>(after) - region : size;
    // The check lineEnd > end keeps a "\r" that ends the match itself from being trimmed.
    if (lineEnd > end && region[lineEnd - 1] == '\r')
        --lineEnd;
    const bool utf8 = isValidUtf8(reinterpret_cast<const unsigned char*>(region + lineStart), lineEnd - lineStart);
    Outcome outcome = ending(Status::Match);
    outcome.line = decoded(region + lineStart, lineEnd - lineStart, utf8);
    // Byte offsets become QString offsets by decoding the prefix and the match, the same way the
    // line is decoded.
    outcome.matchStart = int(decoded(region + lineStart, start - lineStart, utf8).size());
    outcome.matchLength = int(decoded(region + start, end - start, utf8).size());
    // Example: matchStart 100 exceeds 60, so cut is 60; the line becomes "…" plus the text from
    // 60, and matchStart becomes 41, one more to account for the ellipsis.
    if (outcome.matchStart > LineLead + 20) {
        const int cut = outcome.matchStart - LineLead;
        outcome.line = QStringLiteral("…") + outcome.line.mid(cut);
        outcome.matchStart = outcome.matchStart - cut + 1;
    }
    // The tail is cut only when the match ends before LineMost, so the highlighted text is never
    // lost.
    if (outcome.line.size() > LineMost && outcome.matchStart + outcome.matchLength < LineMost)
        outcome.line = outcome.line.left(LineMost) + QStringLiteral("…");
    // Tabs and other control characters become spaces so the line shows as one row.
    for (QChar& c : outcome.line)
        if (c.unicode() < 0x20)
            c = u' ';
    return outcome;
}
