#pragma once

#include "common/Result.h"

#include <QByteArray>

#include <cstddef>
#include <memory>

struct pcre2_real_code_8;

// A compiled PCRE2 pattern (JIT where the machine has it) over UTF-8 text. Invalid UTF-8 in the
// text never matches but never stops a search either, so Latin-1 bytes and binary files are safe
// to search. One pattern may be used by many threads at once.
class cRegex {
public:
    enum Option : unsigned {
        Caseless = 1,
        Literal = 2,     // the pattern is plain text
        Multiline = 4,   // ^ and $ at every line
    };

    // The error's detail is the compiler's message and the offset it stopped at.
    static common::Result<cRegex> Compile(const QByteArray& pattern, unsigned options);

    // The first match at or after from; false when there is none.
    bool Find(const char* data, std::size_t size, std::size_t from, std::size_t* start, std::size_t* length) const;

private:
    explicit cRegex(std::shared_ptr<pcre2_real_code_8> code) : m_code(std::move(code)) {}

    std::shared_ptr<pcre2_real_code_8> m_code;
};
