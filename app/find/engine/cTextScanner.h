#pragma once

#include "app/find/engine/BlockSource.h"
#include "app/find/engine/FindCriteria.h"
#include "app/find/engine/cTextMatcher.h"

#include <QString>
#include <QStringDecoder>

#include <atomic>
#include <memory>
#include <vector>

// Reads a file (or an archive member) block by block and looks for the text in it, stopping at
// the first match. What is left of the last line of a block is carried into the next, so a match
// that spans two reads is found and its whole line shown. One scanner per worker thread: its
// buffers are reused from file to file.
class cTextScanner {
public:
    static constexpr qint64 BlockSize = 256 * 1024;
    // The most of a line carried over; longer lines are searched in pieces of this overlap.
    static constexpr qint64 CarryMax = 64 * 1024;

    struct Outcome {
        enum class Status { NoMatch, Match, Binary, Failed, Stopped } status = Status::NoMatch;
        QString line;
        int matchStart = -1;
        int matchLength = 0;
        int error = 0;
    };

    cTextScanner(const cTextMatcher& matcher, TextEncoding encoding, bool searchBinary, const std::atomic<bool>& stop);

    Outcome Scan(BlockSource& source);

private:
    enum class Mode { Bytes, Latin1, Utf16LE, Utf16BE };

    // Decides how the file is read from its first block; Binary when it is to be skipped.
    bool chooseMode(const char* block, qint64 size, qint64* skip);
    qint64 append(const char* block, qint64 size, qint64 at);
    Outcome lineOf(const char* region, qint64 size, const cTextMatcher::Match& match) const;
    static qint64 carryStart(const char* region, qint64 size);

    const cTextMatcher& m_matcher;
    TextEncoding m_encoding;
    bool m_searchBinary;
    const std::atomic<bool>& m_stop;
    Mode m_mode = Mode::Bytes;
    bool m_validUtf8 = true;
    std::unique_ptr<QStringDecoder> m_decoder;
    std::vector<char> m_region;
    std::vector<char> m_raw;
};
