/*
 * Writes an archive through libarchive into a temporary file beside the target, then renames it
 * over the target. write() sets up a new writer with the given callback. copyOld() then reads any
 * existing archive through a LibarchiveReader and copies its members, except those the new items
 * name. addItem() appends each item after that, reporting progress in bytes across all items. On
 * any error or cancel the temporary file is removed and the code returned; on success it is
 * synced, given the old archive's mode and renamed.
 */
#include "platform/archivers/kit/LibarchiveWriter.h"

#include "platform/archivers/ArchiverApi.h"
#include "platform/archivers/kit/ArcProgress.h"
#include "platform/archivers/kit/LibarchiveReader.h"
#include "platform/archivers/kit/UniqueFd.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace arckit {
namespace {

// Deleters so the writer and the entries are freed on every return path.
struct WriterCloser {
    void operator()(struct archive* a) const { archive_write_free(a); }
};
struct EntryCloser {
    void operator()(archive_entry* e) const { archive_entry_free(e); }
};

// ENOSPC and EDQUOT, a full disk or quota, become DiskFull; any other write failure is WriteError.
int writeError(struct archive* writer)
{
    return archive_errno(writer) == ENOSPC || archive_errno(writer) == EDQUOT ? arcerr::DiskFull
                                                                               : arcerr::WriteError;
}

// A new file beside the archive for the user alone; its path, or empty.
QByteArray makeTemporary(const QString& archive, UniqueFd& fd)
{
    // mkstemp replaces the six X's and creates the file, which puts it in the archive's folder so
    // the final rename stays on one file system.
    QByteArray pattern = QFile::encodeName(QFileInfo(archive).absoluteFilePath()) + ".DPX-XXXXXX";
    fd.reset(::mkstemp(pattern.data()));
    return fd.valid() ? pattern : QByteArray();
}

// The mode the archive keeps when replaced, else a new file's under the umask.
mode_t archiveMode(const QString& archive)
{
    struct stat info {};
    // An existing archive's permission bits, set-id and sticky included, are kept.
    if (::stat(QFile::encodeName(archive).constData(), &info) == 0)
        return info.st_mode & 07777;
    // The umask can only be read by setting it, so it is set and restored at once; with umask 022
    // a new archive gets 0644.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

LibarchiveWriter::LibarchiveWriter(Configure configure, EnableOld enableOld)
    : m_configure(std::move(configure)), m_enableOld(std::move(enableOld))
{
}

int LibarchiveWriter::copyOld(const QString& archive, struct archive* writer, const QSet<QByteArray>& replaced) const
{
    // No archive yet: nothing to copy, and that is not an error.
    if (!QFileInfo::exists(archive))
        return 0;
    // The reader's memory ceiling applies to the old archive too, so a damaged one ends the write
    // as BrokenHeader or BrokenData.
    LibarchiveReader reader;
    m_enableOld(reader.handle());
    if (!reader.open({archive}))
        return arcerr::CannotOpenArchive;
    archive_entry* entry = nullptr;
    int status;
    while ((status = reader.nextHeader(&entry)) == ARCHIVE_OK || status == ARCHIVE_WARN) {
        const char* name = archive_entry_pathname(entry);
        QByteArray member = name ? QByteArray(name) : QByteArray();
        // Folder headers may lack the trailing slash that PackItem members carry; adding it lets
        // an old folder "docs" match a new item "docs/".
        if (archive_entry_filetype(entry) == AE_IFDIR && !member.endsWith('/'))
            member += '/';
        // The replaced member's header is not written, and the next nextHeader call moves past its
        // data.
        if (replaced.contains(member))
            continue;
        // The old header is reused as it stands, keeping its size, times and mode; a warning is
        // accepted, anything below it fails.
        if (archive_write_header(writer, entry) < ARCHIVE_WARN)
            return writeError(writer);
        char buffer[64 * 1024];
        la_ssize_t n;
        while ((n = reader.readData(buffer, sizeof buffer)) > 0)
            if (archive_write_data(writer, buffer, size_t(n)) != n)
                return writeError(writer);
        if (n < 0)
            return arcerr::BrokenData;
    }
    // Any end other than EOF, including a fatal read or the memory ceiling, counts as a broken
    // header.
    return status == ARCHIVE_EOF ? 0 : arcerr::BrokenHeader;
}

int LibarchiveWriter::addItem(struct archive* writer, const PackItem& item, qint64& done, qint64 total,
    ArcOutput& output) const
{
    // Progress is asked before the item, so a cancel can come before anything of it is written.
    if (!reportProgress(item.member, done, total))
        return arcerr::UserCancel;
    std::unique_ptr<archive_entry, EntryCloser> entry(archive_entry_new());
    archive_entry_set_pathname_utf8(entry.get(), item.member.constData());
    archive_entry_set_mtime(entry.get(), item.mtime, 0);
    // A mode of 0 gives folders 0755 and files 0644.
    archive_entry_set_perm(entry.get(), item.mode ? (item.mode & 07777) : (item.folder ? 0755 : 0644));
    archive_entry_set_filetype(entry.get(), item.folder ? AE_IFDIR : AE_IFREG);
    if (item.folder)
        return archive_write_header(writer, entry.get()) < ARCHIVE_WARN ? writeError(writer) : 0;
    UniqueFd fd(::open(QFile::encodeName(item.path).constData(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    // The file is opened before its header is written, so an unreadable file fails with NotFound
    // and adds nothing to the archive.
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0)
        return arcerr::NotFound;
    archive_entry_set_size(entry.get(), info.st_size);
    if (archive_write_header(writer, entry.get()) < ARCHIVE_WARN)
        return writeError(writer);
    static constexpr qint64 chunk = 256 * 1024;
    QByteArray buffer(chunk, Qt::Uninitialized);
    // The size told in the header is the size written: a file that grows meanwhile is cut there.
    for (qint64 left = info.st_size; left > 0;) {
        // At most 256 KiB per read, fewer near the end: a 600 KiB file is read as 256, 256 and 88
        // KiB.
        const ssize_t n = ::read(fd.get(), buffer.data(), size_t(std::min(chunk, left)));
        // Interrupted reads are retried; a 0 before the size in the header is reached, a file that
        // shrank, is ReadError.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return arcerr::ReadError;
        if (archive_write_data(writer, buffer.constData(), size_t(n)) != n)
            return writeError(writer);
        left -= n;
        done += n;
        if (!reportProgress(item.member, done, total))
            return arcerr::UserCancel;
    }
    // The member name is printed once all of its data is written.
    output.line(item.member);
    return 0;
}

int LibarchiveWriter::write(const QString& archive, const QList<PackItem>& items, ArcOutput& output)
{
    UniqueFd fd;
    const QByteArray temporary = makeTemporary(archive, fd);
    if (temporary.isEmpty())
        return arcerr::TempFile;
    std::unique_ptr<struct archive, WriterCloser> writer(archive_write_new());
    // Each later step runs only while code is 0, so the first failure is returned and the cleanup
    // below still runs.
    int code = m_configure(writer.get()) ? 0 : arcerr::Unsupported;
    if (code == 0 && archive_write_open_fd(writer.get(), fd.get()) != ARCHIVE_OK)
        code = writeError(writer.get());
    QSet<QByteArray> replaced;
    qint64 total = 0;
    // Every new member name is excluded from the copy; total sums the items' sizes, with folders
    // counting 0.
    for (const PackItem& item : items) {
        replaced.insert(item.member);
        total += item.size;
    }
    if (code == 0)
        code = copyOld(archive, writer.get(), replaced);
    qint64 done = 0;
    for (qsizetype i = 0; code == 0 && i < items.size(); ++i)
        code = addItem(writer.get(), items[i], done, total, output);
    if (code == 0 && archive_write_close(writer.get()) != ARCHIVE_OK)
        code = writeError(writer.get());
    // Freeing the writer finishes its output before the file is synced and given its mode.
    writer.reset();
    if (code == 0 && (::fsync(fd.get()) != 0 || ::fchmod(fd.get(), archiveMode(archive)) != 0))
        code = arcerr::WriteError;
    fd = UniqueFd();
    // rename replaces the archive in one step, which needs the temporary on the same file system,
    // as makeTemporary ensures.
    if (code == 0 && ::rename(temporary.constData(), QFile::encodeName(archive).constData()) != 0)
        code = arcerr::WriteBack;
    // On failure only the temporary goes; the old archive was never written to.
    if (code != 0)
        ::unlink(temporary.constData());
    return code;
}

} // namespace arckit
