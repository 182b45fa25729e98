#pragma once

#include "app/find/engine/cRegex.h"
#include "common/Result.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

// The names field of a search, compiled once and asked for every entry of the walk before anything
// else is read about it. Names are the file system's bytes; letters match without regard to case.
//
// Patterns follow the program's find-first rules ("*" any run, "?" one character, "*" and "*.*"
// every name, "name.*" also "name" alone) plus classes ("[a-c]", "[!0-9]"). Several patterns are
// separated by ";"; one beginning with "!" excludes what it matches, and one that also ends in "/"
// keeps the walk out of the folders it names.
class cNameMatcher {
public:
    static common::Result<cNameMatcher> Compile(const QString& names, bool regex);

    bool Matches(const char* name, std::size_t length) const;
    // Whether the walk goes into a folder of this name.
    bool MayEnter(const char* name, std::size_t length) const;

private:
    // A pattern as folded code points; the common shapes ("*.log", "readme") are kept as ASCII
    // bytes too and matched without decoding the name.
    struct Glob {
        enum class Shape { Any, Suffix, Exact, General } shape = Shape::General;
        std::vector<char32_t> points;
        QByteArray ascii;
    };

    static common::Result<Glob> compileGlob(const QString& text);
    static bool matchGlob(const Glob& glob, const char* name, std::size_t length);
    static bool matchPoints(const std::vector<char32_t>& pattern, const std::vector<char32_t>& name);

    std::vector<Glob> m_include;
    std::vector<Glob> m_exclude;
    std::vector<Glob> m_excludeFolders;
    std::optional<cRegex> m_regex;
};
