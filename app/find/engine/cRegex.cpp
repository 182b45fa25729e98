/*
 * Wraps PCRE2 8-bit compile and match. Compile maps the option bits onto PCRE2 flags, reports a
 * failure with the compiler's message and offset, and then tries JIT. Find matches from an offset
 * into a per-thread match block and copies out the bounds of the whole match. The compiled code is
 * held by a shared_ptr, so copies of a cRegex share one pattern.
 */
#include "app/find/engine/cRegex.h"

// This must precede the include so that pcre2.h declares the 8-bit API, whose code type the header
// forward-declares as pcre2_real_code_8.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace {

// One match block per thread serves every pattern: only the whole match's bounds are read.
pcre2_match_data* matchData()
{
    // The block is made once per thread on first use and freed when the thread ends. Its size of 1
    // holds a single start/end pair.
    struct Holder {
        pcre2_match_data* data = pcre2_match_data_create(1, nullptr);
        ~Holder() { pcre2_match_data_free(data); }
    };
    thread_local Holder holder;
    return holder.data;
}

} // namespace

common::Result<cRegex> cRegex::Compile(const QByteArray& pattern, unsigned options)
{
    // PCRE2_MATCH_INVALID_UTF makes a subject containing invalid UTF-8 searchable instead of an
    // error.
    uint32_t flags = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
    if (options & Caseless)
        flags |= PCRE2_CASELESS;
    if (options & Literal)
        flags |= PCRE2_LITERAL;
    else
        flags |= PCRE2_UCP;   // \w and \b know letters beyond ASCII
    if (options & Multiline)
        flags |= PCRE2_MULTILINE;
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.constData()), PCRE2_SIZE(pattern.size()),
                                     flags, &error, &offset, nullptr);
    if (!code) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error, message, sizeof message);
        return common::Error{error, QStringLiteral("%1 at %2").arg(QString::fromUtf8(reinterpret_cast<const char*>(message)))
                                        .arg(qulonglong(offset))};
    }
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);   // without JIT the interpreter runs: slower, same results
    return cRegex(std::shared_ptr<pcre2_code>(code, pcre2_code_free));
}

bool cRegex::Find(const char* data, std::size_t size, std::size_t from, std::size_t* start, std::size_t* length) const
{
    pcre2_match_data* match = matchData();
    const auto subject = reinterpret_cast<PCRE2_SPTR>(data);
    int rc = pcre2_match(m_code.get(), subject, size, from, 0, match, nullptr);
    // If a subject exhausts the JIT stack, the same match is run again in the interpreter.
    if (rc == PCRE2_ERROR_JIT_STACKLIMIT)
        rc = pcre2_match(m_code.get(), subject, size, from, PCRE2_NO_JIT, match, nullptr);
    // A negative code covers both "no match" and any other match error; both report false.
    if (rc < 0)
        return false;
    const PCRE2_SIZE* bounds = pcre2_get_ovector_pointer(match);
    *start = bounds[0];
    *length = bounds[1] - bounds[0];
    return true;
}
