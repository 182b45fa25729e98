#pragma once

#include "app/find/engine/FindResult.h"
#include "platform/archivers/kit/LibarchiveReader.h"

#include <QByteArray>

#include <cstddef>
#include <memory>
#include <optional>

struct archive_entry;

class cFindJob;
class cTextScanner;

// Looks into an archive of a kind the archiver reads (through libarchive, which reads them all
// but ARJ and ACE) for members whose names, and contents when text is asked for, match. Members
// are shown as "archive.zip\folder\member". Their names come from the archive and are only ever
// shown, never used as paths.
class cArchiveSearch {
public:
    cArchiveSearch(cFindJob& job, cTextScanner* scanner) : m_job(job), m_scanner(scanner) {}

    static bool IsArchiveName(const char* name, std::size_t length);

    // Reads with the archiver's memory bound: a crafted member that would take more memory than
    // any archive needs ends as damaged (ENOMEM) instead of filling the machine.
    using Reader = std::unique_ptr<arckit::LibarchiveReader>;
    // A reader for every kind libarchive knows, a lone compressed file included; nothing when the
    // file cannot be opened (errno-like code in *error, 0 when the format gave no number).
    static Reader Open(const QByteArray& path, int* error);
    // A member's name as it is shown below its archive, with "\" between its folders.
    static QString MemberName(const arckit::LibarchiveReader& reader, archive_entry* entry, const QByteArray& path);
    // Why the reader's last call failed: errno-like, ENOMEM once it went beyond the memory bound.
    static int ErrorOf(const arckit::LibarchiveReader& reader);

    // Appends the members found to results; false when the archive could not be read (errno-like
    // code in *error, 0 when the format gave no number).
    bool Search(const QByteArray& path, FindResults& results, int* error);

private:
    // The result a member gives; nothing when it does not match.
    std::optional<FindResult> member(arckit::LibarchiveReader& reader, archive_entry* entry, const QByteArray& path);

    cFindJob& m_job;
    cTextScanner* m_scanner;
};
