/*
 * Searches inside archives through libarchive. Open makes a reader for every format and
 * compression, Search walks its headers, and member turns each entry into a result from its name,
 * the job's tests and, with a scanner, the member's contents. Contents are read straight from the
 * reader through MemberSource, so each member is scanned as its header comes, without being
 * extracted. Error codes come from ErrorOf, which checks the memory bound first.
 */
#include "app/find/engine/cArchiveSearch.h"

#include "app/find/engine/BlockSource.h"
#include "app/find/engine/cFindJob.h"
#include "app/find/engine/cTextScanner.h"
#include "platform/core/FileName.h"

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// A member's data as the text scanner reads it.
class MemberSource : public BlockSource {
public:
    explicit MemberSource(arckit::LibarchiveReader& reader) : m_reader(reader) {}
    qint64 Read(char* to, qint64 max) override
    {
        const la_ssize_t got = m_reader.readData(to, std::size_t(max));
        if (got < 0) {
            const int error = cArchiveSearch::ErrorOf(m_reader);
            // BlockSource promises errno on -1, so a failure that libarchive gives no number for
            // becomes EIO.
            errno = error > 0 ? error : EIO;
        }
        return got < 0 ? -1 : qint64(got);
    }

private:
    arckit::LibarchiveReader& m_reader;
};

// A member's name as it is shown: "/" and "\" both separate, no leading separators or "./".
QString memberName(archive_entry* entry)
{
    const char* utf8 = archive_entry_pathname_utf8(entry);
    // Names stored without UTF-8 go through the platform's file-name decoding.
    QString name = utf8 ? QString::fromUtf8(utf8) : platform::DecodeFileName(archive_entry_pathname(entry));
    for (QChar& c : name) {
        if (c == u'/')
            c = u'\\';
        else if (c.unicode() < 0x20)
            c = u'?';
    }
    // "./docs/a.txt" becomes ".\docs\a.txt" and then "docs\a.txt". A folder entry "docs/" also
    // loses its trailing "\" and shows as "docs".
    while (name.startsWith(u'\\') || name.startsWith(u".\\"))
        name.remove(0, name.startsWith(u'\\') ? 1 : 2);
    while (name.endsWith(u'\\'))
        name.chop(1);
    return name;
}

// A lone compressed file (file.txt.gz) holds one member without a name: it is the file itself.
QString loneMemberName(const QByteArray& archivePath)
{
    // "/data/notes.txt.gz" gives "notes.txt", and ".gz", whose only dot leads, stays whole. With
    // no "/", lastIndexOf gives -1 and the whole path is the name.
    const QString name = platform::DecodeFileName(archivePath.mid(archivePath.lastIndexOf('/') + 1));
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

} // namespace

bool cArchiveSearch::IsArchiveName(const char* name, std::size_t length)
{
    static const char* const kinds[] = {"zip", "jar", "rar", "lzh", "lha", "cab", "tar", "tgz", "taz", "tbz", "tbz2",
                                        "tb2", "txz", "tzst", "gz", "bz2", "xz", "lzma", "zst", "z", "7z", "iso",
                                        "cpio", "deb", "rpm"};
    // Only the last dot counts, so "a.tar.gz" is taken by "gz". A name that begins with its only
    // dot, such as ".zip", is not an archive.
    const void* dot = memrchr(name, '.', length);
    if (!dot || dot == name)
        return false;
    const char* extension = static_cast<const char*>(dot) + 1;
    const std::size_t size = length - std::size_t(extension - name);
    // Length and letters must both match, without case: "a.TBZ2" matches "tbz2", while "a.gzip"
    // matches nothing.
    for (const char* kind : kinds)
        if (std::strlen(kind) == size && strncasecmp(kind, extension, size) == 0)
            return true;
    return false;
}

cArchiveSearch::Reader cArchiveSearch::Open(const QByteArray& path, int* error)
{
    auto reader = std::make_unique<arckit::LibarchiveReader>();
    // Filters undo a compression around the format, so a .tgz is read as the tar inside it.
    archive_read_support_filter_all(reader->handle());
    archive_read_support_format_all(reader->handle());
    archive_read_support_format_raw(reader->handle());   // last: a lone compressed file
    if (!reader->open(QList<QByteArray>{path})) {
        *error = ErrorOf(*reader);
        return nullptr;
    }
    return reader;
}

QString cArchiveSearch::MemberName(const arckit::LibarchiveReader& reader, archive_entry* entry, const QByteArray& path)
{
    return archive_format(reader.handle()) == ARCHIVE_FORMAT_RAW ? loneMemberName(path) : memberName(entry);
}

int cArchiveSearch::ErrorOf(const arckit::LibarchiveReader& reader)
{
    // The memory bound is checked first, so going past it reads as ENOMEM whatever libarchive's
    // own number is.
    return reader.overCeiling() ? ENOMEM : archive_errno(reader.handle());
}

bool cArchiveSearch::Search(const QByteArray& path, FindResults& results, int* error)
{
    const Reader reader = Open(path, error);
    if (!reader)
        return false;
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    while (!m_job.Stopped()) {
        status = reader->nextHeader(&entry);
        // An entry with a warning is still searched; EOF or anything worse ends the walk.
        if (status == ARCHIVE_EOF || status < ARCHIVE_WARN)
            break;
        if (std::optional<FindResult> result = member(*reader, entry, path))
            results.append(std::move(*result));
    }
    // Stopping is not a failure: the members found so far stay in results and Search returns true.
    // After a read failure, the members appended before it also stay in results.
    if (status < ARCHIVE_WARN && !m_job.Stopped()) {
        *error = ErrorOf(*reader);
        return false;
    }
    return true;
}

std::optional<FindResult> cArchiveSearch::member(arckit::LibarchiveReader& reader, archive_entry* entry, const QByteArray& path)
{
    const QString name = MemberName(reader, entry, path);
    const qsizetype cut = name.lastIndexOf(u'\\');
    const QString base = name.mid(cut + 1);
    const QByteArray baseBytes = base.toUtf8();
    const bool folder = archive_entry_filetype(entry) == AE_IFDIR;
    // Names are matched on the UTF-8 of the last part only, and an entry whose name came out empty
    // is skipped.
    if (base.isEmpty() || !m_job.Names().Matches(baseBytes.constData(), std::size_t(baseBytes.size())))
        return std::nullopt;
    // An entry that gives no size counts as 0 bytes, both for the job's test and in the result.
    const qint64 size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
    const qint64 modified = archive_entry_mtime(entry);
    if (!m_job.Wanted(folder, size, modified))
        return std::nullopt;
    FindResult result;
    result.Archive = platform::DecodeFileName(path);
    // "/data/a.zip" with the member "docs\a.txt" gives the Folder "/data/a.zip\docs\"; a member at
    // the top gives "/data/a.zip\".
    result.Folder = result.Archive + u'\\' + (cut > 0 ? name.left(cut) + u'\\' : QString());
    result.Name = base;
    result.Size = size;
    result.Modified = modified;
    result.IsFolder = folder;
    // Without a scanner the search is by name only, and the member is found without its data being
    // read.
    if (!m_scanner)
        return result;
    // When text is asked for, encrypted members are reported and left out before any of their data
    // is read.
    if (archive_entry_is_encrypted(entry)) {
        m_job.Report(FindProblem::Kind::Encrypted, path + '\\' + name.toUtf8(), 0);
        return std::nullopt;
    }
    MemberSource source(reader);
    // The scanner reads the current member's data through the reader, and any outcome other than a
    // match drops the member.
    const cTextScanner::Outcome outcome = m_scanner->Scan(source);
    if (outcome.status != cTextScanner::Outcome::Status::Match)
        return std::nullopt;
    result.Line = outcome.line;
    result.MatchStart = outcome.matchStart;
    result.MatchLength = outcome.matchLength;
    return result;
}
