#pragma once

#include "app/find/engine/FindCriteria.h"
#include "app/find/engine/cRegex.h"
#include "common/Result.h"

#include <QByteArray>

#include <cstddef>
#include <optional>

// The "Containing text" of a search over UTF-8 bytes. Plain text with case is found by memchr on
// the needle's rarest byte and a compare around each hit; text without case and regular
// expressions go to PCRE2's JIT. Whole words are checked around each match, and a match that is
// not one moves the search on by one byte.
class cTextMatcher {
public:
    struct Match {
        std::size_t start = 0;
        std::size_t length = 0;
    };

    // criteria.Text must not be empty.
    static common::Result<cTextMatcher> Compile(const FindCriteria& criteria);

    std::optional<Match> Find(const char* data, std::size_t size) const;
    // Whether the text must be UTF-8 to be found: a needle of ASCII alone is found in Latin-1
    // bytes just as well, so such files need no decoding.
    bool NeedsUtf8() const { return m_needsUtf8; }

private:
    std::optional<Match> findLiteral(const char* data, std::size_t size, std::size_t from) const;
    bool isWholeWord(const char* data, std::size_t size, const Match& match) const;

    QByteArray m_literal;
    std::size_t m_rareAt = 0;
    std::optional<cRegex> m_regex;
    bool m_wholeWords = false;
    bool m_needsUtf8 = false;
};
