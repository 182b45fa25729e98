#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What to look for and where: the find window's form as a record.
enum class FindKind { Files, Folders, Both };

// How file contents are read. Detect takes a byte-order mark first, then UTF-8 when the text is
// valid UTF-8 and Latin-1 when it is not.
enum class TextEncoding { Detect, Utf8, Utf16, Latin1 };

struct FindCriteria {
    QStringList Folders;              // absolute paths
    // "*.txt;*.md" with "!" before a pattern that excludes ("!*.bak"); an exclusion ending in "/"
    // keeps the walk out of the folders it names ("!build/"). Empty finds every name. With
    // NamesRegex: one regular expression. Names match without regard to case.
    QString Names;
    bool NamesRegex = false;
    QString Text;                     // empty: names only
    bool TextRegex = false;
    bool CaseSensitive = false;
    bool WholeWords = false;
    TextEncoding Encoding = TextEncoding::Detect;
    bool SearchBinary = false;        // files with NUL bytes are skipped unless asked
    std::optional<qint64> MinSize;    // bytes
    std::optional<qint64> MaxSize;
    std::optional<qint64> ModifiedAfter;   // seconds since the epoch
    std::optional<qint64> ModifiedBefore;
    FindKind Kind = FindKind::Files;
    bool FollowLinks = false;
    bool SearchArchives = false;
    bool OneFileSystem = true;
    bool SkipHidden = true;           // folders whose name begins with "."
    int MaxDepth = -1;                // levels of subfolders entered; -1 for all
};
