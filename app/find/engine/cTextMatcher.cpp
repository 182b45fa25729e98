/*
 * Compile builds either a case-sensitive literal search or a cRegex from FindCriteria: a caseless
 * literal pattern when the text is plain, or a multiline regex when it is a regular expression.
 * Find calls whichever was built. When whole words are required, it searches again from successive
 * offsets until a match has no word bytes on either side.
 */
#include "app/find/engine/cTextMatcher.h"

#include "app/find/engine/FindError.h"

#include <cstring>

namespace {

// How often a byte turns up in text and source code, roughly: the needle's least common byte is
// the one memchr looks for, so it stops as seldom as it can.
int commonness(unsigned char b)
{
    // Higher means more common. Bytes in the list score 255 minus their position. NUL is excluded
    // explicitly because strchr would find the string's terminator. Example needle "the_x": t=253,
    // h=246, e=254, "_"=170, x=200, so the rare byte is "_" at index 3.
    static const char frequent[] = " etaoinsrhldcu";
    if (const char* at = b ? std::strchr(frequent, b) : nullptr)
        return 255 - int(at - frequent);
    if (b >= 'a' && b <= 'z')
        return 200;
    if (std::strchr(".,;:()=_-/\"'{}<>", b) && b)
        return 170;
    if (b >= '0' && b <= '9')
        return 150;
    if (b >= 'A' && b <= 'Z')
        return 140;
    return b < 0x80 ? 100 : 50;
}

bool isWordByte(unsigned char b)
{
    // Every byte from 0x80 up counts as a word byte, so every byte of a non-ASCII UTF-8 letter
    // belongs to a word.
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '_' || b >= 0x80;
}

bool isAscii(const QByteArray& bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

} // namespace

common::Result<cTextMatcher> cTextMatcher::Compile(const FindCriteria& criteria)
{
    cTextMatcher matcher;
    const QByteArray text = criteria.Text.toUtf8();
    matcher.m_wholeWords = criteria.WholeWords;
    matcher.m_needsUtf8 = criteria.TextRegex || !isAscii(text);
    if (!criteria.TextRegex && criteria.CaseSensitive) {
        matcher.m_literal = text;
        // The strict "<" keeps the earliest of equally rare bytes, starting from index 0.
        for (qsizetype i = 1; i < text.size(); ++i)
            if (commonness(uchar(text[i])) < commonness(uchar(text[qsizetype(matcher.m_rareAt)])))
                matcher.m_rareAt = std::size_t(i);
        return matcher;
    }
    // Caseless plain text becomes a Literal pattern. A regex gets Multiline so that "^" and "$"
    // work at each line of a block.
    unsigned options = criteria.TextRegex ? cRegex::Multiline : cRegex::Literal;
    if (!criteria.CaseSensitive)
        options |= cRegex::Caseless;
    auto regex = cRegex::Compile(text, options);
    if (!regex)
        return common::Error{FindError::BadTextRegex, regex.error().detail};
    matcher.m_regex = *regex;
    return matcher;
}

std::optional<cTextMatcher::Match> cTextMatcher::findLiteral(const char* data, std::size_t size, std::size_t from) const
{
    const auto n = std::size_t(m_literal.size());
    // size is checked before size - n is computed so the unsigned subtraction cannot wrap. This
    // also rejects a needle longer than the data.
    if (size < n || from > size - n)
        return std::nullopt;
    const char rare = m_literal[qsizetype(m_rareAt)];
    const char* p = data + from + m_rareAt;
    // The rare byte is sought only where a whole needle can fit. Example: size 10, n 4, rareAt 1
    // and from 0 scan data+1 up to data+8, which are candidate starts 0 to 6. Each hit is then
    // compared in full at p - rareAt.
    const char* end = data + (size - n) + m_rareAt + 1;
    while (p < end) {
        p = static_cast<const char*>(std::memchr(p, rare, std::size_t(end - p)));
        if (!p)
            break;
        const char* start = p - m_rareAt;
        if (std::memcmp(start, m_literal.constData(), n) == 0)
            return Match{std::size_t(start - data), n};
        ++p;
    }
    return std::nullopt;
}

bool cTextMatcher::isWholeWord(const char* data, std::size_t size, const Match& match) const
{
    // The start and end of the data count as word boundaries.
    const std::size_t end = match.start + match.length;
    return (match.start == 0 || !isWordByte(uchar(data[match.start - 1])))
        && (end >= size || !isWordByte(uchar(data[end])));
}

std::optional<cTextMatcher::Match> cTextMatcher::Find(const char* data, std::size_t size) const
{
    std::size_t from = 0;
    while (from <= size) {
        std::optional<Match> match;
        if (m_regex) {
            Match found;
            if (m_regex->Find(data, size, from, &found.start, &found.length))
                match = found;
        } else {
            match = findLiteral(data, size, from);
        }
        if (!match || !m_wholeWords || isWholeWord(data, size, *match))
            return match;
        // A rejected match moves the search on by one byte, so overlapping candidates are still
        // tried. Example: "cat" in "cats cat" is rejected at 0 because "s" follows, and the next
        // search from 1 finds it at 5.
        from = match->start + 1;
    }
    return std::nullopt;
}
