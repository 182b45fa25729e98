/*
 * Compiles the names field into glob lists (or one caseless regex) and tests raw file-name bytes
 * against them. Compile splits the field on ";" and routes each part to the include, exclude or
 * folder-exclude list. compileGlob turns a part into folded code points, using values above
 * Unicode for "*", "?" and classes, and tags common shapes so they can be matched on bytes alone.
 * matchGlob tries that byte path first; otherwise it decodes the name through namePoints and runs
 * matchPoints, a backtracking matcher that remembers only the last star. Matches needs an include
 * hit (or no includes) and no exclude hit, while MayEnter looks only at folder excludes.
 */
#include "app/find/engine/cNameMatcher.h"

#include "app/find/engine/FindError.h"

#include <QChar>
#include <QList>
#include <QStringList>

#include <cstring>

namespace {

// Pattern points outside Unicode stand for the wildcards and the bounds of a class.
constexpr char32_t Star = 0x110000;
constexpr char32_t AnyOne = 0x110001;
constexpr char32_t ClassOpen = 0x110002;    // followed by Negated or not, then low/high pairs
constexpr char32_t ClassClose = 0x110003;
constexpr char32_t Negated = 0x110004;

// Pattern text and names both pass through here, so case is ignored by comparing folded points.
// ASCII letters are lowered by hand so the common case skips the Qt call, for example 'Q' (0x51)
// becomes 'q' (0x71); everything else uses Unicode case folding.
char32_t fold(char32_t c)
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

// This is the byte-level fold for the Suffix and Exact shapes. Bytes of 0x80 and above pass
// through unchanged, which is why those shapes are only chosen for ASCII patterns.
char asciiFold(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

// A name's bytes as folded code points; a byte that is not part of valid UTF-8 becomes
// U+DC00 + byte, as our file names decode.
std::vector<char32_t> namePoints(const char* name, std::size_t length)
{
    std::vector<char32_t> points;
    points.reserve(length);
    const QString text = QString::fromUtf8(name, qsizetype(length));
    // If decoding and re-encoding does not give back the same bytes, the name is not valid UTF-8
    // and each byte is mapped on its own. Even valid multibyte runs in such a name then become
    // U+DC.. points, which only "?", "*" or a class covering them can match; a lone 0xE9 becomes
    // U+DCE9.
    if (text.toUtf8() != QByteArrayView(name, qsizetype(length))) {
        for (std::size_t i = 0; i < length; ++i) {
            const auto b = static_cast<unsigned char>(name[i]);
            points.push_back(b < 0x80 ? fold(b) : char32_t(0xDC00 + b));
        }
        return points;
    }
    for (const char32_t c : text.toUcs4())
        points.push_back(fold(c));
    return points;
}

bool isPlainAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80 || c == u'*' || c == u'?' || c == u'[')
            return false;
    return true;
}

// Consumes one token at p and moves p past it (past the whole class for a class), reporting
// whether the single name point c fits. The caller must ensure that p is in range and that the
// token is not Star.
bool matchOne(const std::vector<char32_t>& pattern, std::size_t& p, char32_t c)
{
    const char32_t token = pattern[p];
    if (token == AnyOne) {
        ++p;
        return true;
    }
    if (token != ClassOpen) {
        ++p;
        return token == c;
    }
    // A class is laid out as ClassOpen, then Negated or 0, then low/high pairs, then ClassClose.
    // The first pair therefore starts at p + 2, and the loop runs on to ClassClose even after a
    // hit so that p can land just past it.
    const bool negated = pattern[p + 1] == Negated;
    std::size_t at = p + 2;
    bool inside = false;
    for (; pattern[at] != ClassClose; at += 2)
        inside = inside || (c >= pattern[at] && c <= pattern[at + 1]);
    p = at + 1;
    return inside != negated;
}

// "[a-c]" from just after its "[": the class's points up to and including its close; false when
// there is no "]".
bool compileClass(const std::vector<char32_t>& text, std::size_t& i, std::vector<char32_t>& out)
{
    // Example "[!a-c]": i starts at "!", so ClassOpen and Negated are pushed; "a-c" gives the pair
    // a/c with i moved onto "c"; then "]" closes. The result is ClassOpen, Negated, a, c,
    // ClassClose. The text is already folded, so "[A-Z]" gives the pair a/z.
    out.push_back(ClassOpen);
    const bool negated = i < text.size() && (text[i] == '!' || text[i] == '^');
    out.push_back(negated ? Negated : 0);
    if (negated)
        ++i;
    // A "]" right after "[" or "[!" is a member rather than the close, so "[]a]" matches "]" or
    // "a".
    bool first = true;
    for (; i < text.size(); ++i) {
        if (text[i] == ']' && !first) {
            out.push_back(ClassClose);
            return true;
        }
        first = false;
        char32_t low = text[i], high = text[i];
        // A "-" makes a range only when something other than "]" follows it. "[a-]" therefore
        // gives the single members "a" and "-".
        if (i + 2 < text.size() && text[i + 1] == '-' && text[i + 2] != ']') {
            high = text[i + 2];
            i += 2;
        }
        out.push_back(low);
        out.push_back(high);
    }
    return false;
}

} // namespace

common::Result<cNameMatcher> cNameMatcher::Compile(const QString& names, bool regex)
{
    cNameMatcher matcher;
    if (regex) {
        if (names.isEmpty())
            return matcher;
        auto compiled = cRegex::Compile(names.toUtf8(), cRegex::Caseless);
        if (!compiled)
            return common::Error{FindError::BadNamesRegex, compiled.error().detail};
        matcher.m_regex = *compiled;
        return matcher;
    }
    // SkipEmptyParts drops ";;", and the trimmed check below drops parts made only of spaces.
    for (QString part : names.split(u';', Qt::SkipEmptyParts)) {
        part = part.trimmed();
        if (part.isEmpty())
            continue;
        const bool exclude = part.startsWith(u'!');
        QString text = exclude ? part.mid(1).trimmed() : part;
        // The trailing "/" is stripped only after "!"; an include such as "docs/" keeps the slash
        // as a literal point.
        const bool folders = exclude && text.endsWith(u'/');
        if (folders)
            text.chop(1);
        // A part that is "!" or "!/" on its own leaves no pattern and is reported with its
        // original text.
        if (text.isEmpty())
            return common::Error{FindError::EmptyPattern, part};
        auto glob = compileGlob(text);
        if (!glob)
            return common::Error{glob.error().code, part};
        (folders ? matcher.m_excludeFolders : exclude ? matcher.m_exclude : matcher.m_include).push_back(*glob);
    }
    return matcher;
}

common::Result<cNameMatcher::Glob> cNameMatcher::compileGlob(const QString& text)
{
    Glob glob;
    std::vector<char32_t> source;
    for (const char32_t c : text.toUcs4())
        source.push_back(fold(c));
    for (std::size_t i = 0; i < source.size(); ++i) {
        const char32_t c = source[i];
        // A run of stars collapses into one Star, so "a**b" compiles to a, Star, b. Extra stars
        // match nothing more and would only add backtracking in matchPoints.
        if (c == '*') {
            if (glob.points.empty() || glob.points.back() != Star)
                glob.points.push_back(Star);
        } else if (c == '?') {
            glob.points.push_back(AnyOne);
        } else if (c == '[') {
            ++i;
            if (!compileClass(source, i, glob.points))
                return common::Error{FindError::UnclosedClass, text};
        } else {
            glob.points.push_back(c);
        }
    }
    // The shape is chosen from the lowered text, and isPlainAscii keeps it to ASCII, where
    // lowering equals fold. "*" and "*.*" match every name, since "*.*" also takes names without a
    // dot. "*.log" becomes Suffix ".log" and "readme" becomes Exact "readme". Anything else stays
    // General.
    const QString lower = text.toLower();
    if (lower == u"*" || lower == u"*.*") {
        glob.shape = Glob::Shape::Any;
    } else if (lower.startsWith(u'*') && isPlainAscii(lower.mid(1)) && !lower.endsWith(u".*")) {
        glob.shape = Glob::Shape::Suffix;
        glob.ascii = lower.mid(1).toLatin1();
    } else if (isPlainAscii(lower)) {
        glob.shape = Glob::Shape::Exact;
        glob.ascii = lower.toLatin1();
    }
    return glob;
}

// This is iterative wildcard matching. On a mismatch it returns to just after the last Star and
// lets that star swallow one more name point. Example: Star "." "c" against "a.b.c" first fails at
// "a", then matches ".", fails "c" against "b", retries from n=2 and n=3, and finally matches
// ".c".
bool cNameMatcher::matchPoints(const std::vector<char32_t>& pattern, const std::vector<char32_t>& name)
{
    constexpr std::size_t none = std::size_t(-1);
    std::size_t p = 0, n = 0, starP = none, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == Star) {
            starP = ++p;
            starN = n;
            continue;
        }
        std::size_t next = p;
        if (p < pattern.size() && matchOne(pattern, next, name[n])) {
            p = next;
            ++n;
            continue;
        }
        // With no star seen yet, the first mismatch is final.
        if (starP == none)
            return false;
        p = starP;
        n = ++starN;
    }
    // Trailing stars match an empty rest, so "ab*" matches "ab".
    while (p < pattern.size() && pattern[p] == Star)
        ++p;
    return p == pattern.size();
}

bool cNameMatcher::matchGlob(const Glob& glob, const char* name, std::size_t length)
{
    switch (glob.shape) {
    case Glob::Shape::Any:
        return true;
    // Example: "*.log" against "App.LOG" (length 7) compares the last 4 bytes ".LOG", which fold
    // to ".log", so it matches without decoding.
    case Glob::Shape::Suffix: {
        const auto size = std::size_t(glob.ascii.size());
        if (length < size)
            return false;
        const char* tail = name + length - size;
        for (std::size_t i = 0; i < size; ++i)
            if (asciiFold(tail[i]) != glob.ascii[qsizetype(i)])
                return false;
        return true;
    }
    case Glob::Shape::Exact:
        if (length != std::size_t(glob.ascii.size()))
            return false;
        for (std::size_t i = 0; i < length; ++i)
            if (asciiFold(name[i]) != glob.ascii[qsizetype(i)])
                return false;
        return true;
    case Glob::Shape::General:
        break;
    }
    const std::vector<char32_t> points = namePoints(name, length);
    if (matchPoints(glob.points, points))
        return true;
    // "name.*" also finds "name" without an extension, as find-first does.
    const std::size_t size = glob.points.size();
    // Example: "readme.*" fails against "README", so the last two points ("." and Star) are
    // dropped and "readme" is tried against it. This runs only after the full pattern has failed.
    if (size >= 2 && glob.points[size - 1] == Star && glob.points[size - 2] == '.') {
        const std::vector<char32_t> stem(glob.points.begin(), glob.points.end() - 2);
        return matchPoints(stem, points);
    }
    return false;
}

bool cNameMatcher::Matches(const char* name, std::size_t length) const
{
    if (m_regex) {
        std::size_t start = 0, size = 0;
        // The regex is unanchored, so it matches anywhere in the name; "log" matches
        // "catalog.txt". The bounds it returns are not used.
        return m_regex->Find(name, length, 0, &start, &size);
    }
    // With no include patterns every name passes, so "!*.bak" on its own keeps everything except
    // backups.
    bool found = m_include.empty();
    for (const Glob& glob : m_include) {
        if (matchGlob(glob, name, length)) {
            found = true;
            break;
        }
    }
    if (!found)
        return false;
    for (const Glob& glob : m_exclude)
        if (matchGlob(glob, name, length))
            return false;
    return true;
}

// Only "!…/" patterns keep the walk out of a folder. In regex mode that list is empty, so every
// folder is entered.
bool cNameMatcher::MayEnter(const char* name, std::size_t length) const
{
    for (const Glob& glob : m_excludeFolders)
        if (matchGlob(glob, name, length))
            return false;
    return true;
}
