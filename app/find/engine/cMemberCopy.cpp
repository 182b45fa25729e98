/*
 * Copies one regular member out of an archive. It opens the archive through cArchiveSearch, reads
 * headers until a regular entry whose shown name equals member, then streams that entry's data
 * into a new file. Each failure becomes a common::Error carrying an errno-like code and the
 * member's name.
 */
#include "app/find/engine/cMemberCopy.h"

#include "app/find/engine/cArchiveSearch.h"
#include "platform/core/FileName.h"

#include <QFile>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>

namespace {

common::Error failed(int error, const QString& member)
{
    // A code of 0 or below becomes EIO, so a failure never carries 0.
    return common::Error{error > 0 ? error : EIO, member};
}

// Copies the member's data the reader stands at into file.
bool copyData(arckit::LibarchiveReader& reader, QFile& file)
{
    char block[64 * 1024];
    for (;;) {
        const la_ssize_t got = reader.readData(block, sizeof block);
        if (got == 0)
            return true;
        if (got < 0 || file.write(block, got) != got)
            return false;
    }
}

} // namespace

common::Result<QString> cMemberCopy::CopyOut(const QString& archivePath, const QString& member, const QString& folder)
{
    // Takes the part after the last backslash: "docs\a.txt" gives "a.txt", and "a.txt" stays whole
    // because -1 + 1 is 0.
    const QString base = member.mid(member.lastIndexOf(u'\\') + 1);
    if (base.isEmpty() || base == u"." || base == u".." || base.contains(u'/'))
        return failed(EINVAL, member);
    const QByteArray path = platform::EncodeFileName(archivePath);
    int error = 0;
    const cArchiveSearch::Reader reader = cArchiveSearch::Open(path, &error);
    if (!reader)
        return failed(error, member);
    archive_entry* entry = nullptr;
    for (;;) {
        const int status = reader->nextHeader(&entry);
        if (status == ARCHIVE_EOF)
            return failed(ENOENT, member);
        // Statuses below ARCHIVE_WARN are failures, while warnings let the walk continue.
        if (status < ARCHIVE_WARN)
            return failed(cArchiveSearch::ErrorOf(*reader), member);
        if (archive_entry_filetype(entry) == AE_IFREG && cArchiveSearch::MemberName(*reader, entry, path) == member)
            break;
    }
    QFile file(folder + u'/' + base);
    // NewOnly refuses to overwrite an existing file, and any open failure is reported as EEXIST.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return failed(EEXIST, member);
    if (!copyData(*reader, file)) {
        const int code = cArchiveSearch::ErrorOf(*reader);
        // The error is read before the partial file is removed.
        file.remove();
        return failed(code, member);
    }
    return file.fileName();
}
