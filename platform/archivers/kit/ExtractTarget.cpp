/*
 * Turns archive members into files, folders and links below one root, reaching each member's
 * parent folder as a descriptor from a TargetFolder opened on that root. begin() must run first to
 * make and open the root. Each member call then checks the name with place(), gets the folder from
 * parentFor(), clears the leaf with prepareSlot() and creates the entry, and fail() records only
 * the first error. Symbolic links made are remembered, and finish() checks them again once every
 * member is in place, then answers the first error.
 */
#include "platform/archivers/kit/ExtractTarget.h"

#include "platform/archivers/ArchiverApi.h"
#include "platform/archivers/kit/ArcProgress.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace arckit {

// Backslashes count as separators only in a name that decodes without error in the system's
// encoding; a name without any backslash answers false without decoding.
bool backslashSeparates(const QByteArray& name)
{
    if (!name.contains('\\'))
        return false;
    QStringDecoder decoder(QStringDecoder::System, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(name);
    return !decoder.hasError();
}

// Example: "./a//b/" gives "a/b", while "/etc/x", "C:x" (any second byte ':'), "a/../b" and a name
// with no part left, such as "./", give nullopt.
std::optional<QByteArray> safeRelativeName(const QByteArray& memberName)
{
    QByteArray name = memberName;
    if (backslashSeparates(name))
        name.replace('\\', '/');
    if (name.startsWith('/') || (name.size() >= 2 && name[1] == ':'))
        return std::nullopt;
    QList<QByteArray> kept;
    for (const QByteArray& part : name.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..")
            return std::nullopt;
        kept << part;
    }
    if (kept.isEmpty())
        return std::nullopt;
    return kept.join('/');
}

namespace {

bool allZero(const char* data, qint64 size)
{
    return std::all_of(data, data + size, [](char c) { return c == 0; });
}

// Loops until every byte is written and retries on EINTR; a zero or failed write ends it with
// DiskFull for ENOSPC or EDQUOT, else WriteError.
int writeAll(int fd, const char* data, qint64 size)
{
    for (qint64 done = 0; done < size;) {
        const ssize_t w = ::write(fd, data + done, std::size_t(size - done));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return errno == ENOSPC || errno == EDQUOT ? arcerr::DiskFull : arcerr::WriteError;
        done += w;
    }
    return 0;
}

// Writes a block with its zero pages left as holes; 0 or an error code.
int writeWithHoles(int fd, const char* data, qint64 size)
{
    // Each run gathers consecutive pages that are all zero or all not: 4096 zero bytes followed by
    // 5904 others become one 4096-byte seek and one 5904-byte write. A trailing zero run only
    // moves the offset, and copyData's ftruncate then gives the file its length.
    static constexpr qint64 page = 4096;
    for (qint64 at = 0; at < size;) {
        const bool zero = allZero(data + at, std::min(page, size - at));
        qint64 run = 0;
        while (at + run < size && allZero(data + at + run, std::min(page, size - at - run)) == zero)
            run += std::min(page, size - at - run);
        if (zero) {
            if (::lseek(fd, run, SEEK_CUR) < 0)
                return arcerr::WriteError;
        } else if (const int code = writeAll(fd, data + at, run)) {
            return code;
        }
        at += run;
    }
    return 0;
}

} // namespace

// The root is kept as bytes in the file system's encoding, with "\" turned into "/" and a trailing
// "/" added, so relative names can follow it directly.
ExtractTarget::ExtractTarget(const QString& root, Options options, ArcOutput* output)
    : m_root(QFile::encodeName(root))
    , m_options(options)
    , m_output(output)
{
    m_root.replace('\\', '/');
    if (!m_root.endsWith('/'))
        m_root += '/';
}

int ExtractTarget::begin()
{
    // Makes each folder on the root's path in turn: "/tmp/out/" tries "/tmp/", then "/tmp/out/".
    // Empty parts are skipped, and a folder that already exists is fine.
    QByteArray path;
    for (const QByteArray& part : m_root.split('/')) {
        path += part + '/';
        if (part.isEmpty())
            continue;
        if (::mkdir(path.constData(), 0755) != 0 && errno != EEXIST)
            return errno == EACCES || errno == EROFS ? arcerr::ReadOnlyTarget : arcerr::CannotMakeFolder;
    }
    // Opened only after the folders exist; the write check follows because an existing root may
    // still be read-only.
    if (!m_folder.open(m_root))
        return arcerr::CannotMakeFolder;
    if (::access(m_root.constData(), W_OK) != 0)
        return arcerr::ReadOnlyTarget;
    return 0;
}

// Only the first code is kept, and a stop once asked for stays, so later members can neither hide
// nor undo a cancel or a full disk.
void ExtractTarget::fail(int code, bool stop)
{
    if (m_result == 0)
        m_result = code;
    m_stopped = m_stopped || stop;
}

std::optional<QByteArray> ExtractTarget::place(const QByteArray& memberName) const
{
    auto relative = safeRelativeName(memberName);
    if (!relative)
        return std::nullopt;
    // With junkPaths only the last part stays: "a/b/c" becomes "c", and a name without "/" stays
    // whole because lastIndexOf gives -1.
    if (m_options.junkPaths)
        relative = relative->mid(relative->lastIndexOf('/') + 1);
    return relative;
}

// A member is never written through a link, not even one leading inside: an earlier member may
// have planted it, and where it leads can change with the members still to come.
std::optional<TargetFolder::Parent> ExtractTarget::parentFor(const QByteArray& relative)
{
    TargetFolder::Parent parent = m_folder.parentOf(relative, true);
    if (parent.fd.valid())
        return parent;
    // A link on the way and a folder that could not be made fail with different codes; the caller
    // then moves on to the next member.
    fail(parent.viaLink ? arcerr::CannotOpenOutput : arcerr::CannotMakeFolder);
    return std::nullopt;
}

bool ExtractTarget::enoughSpace(int folder, qint64 size) const
{
    struct statvfs fs {};
    // When the file system cannot be asked, the member is let through; a size of -1 (unknown)
    // always fits.
    if (::fstatvfs(folder, &fs) != 0)
        return true;
    return qint64(fs.f_bavail) * qint64(fs.f_frsize) >= size;
}

// Clears the way for a new file at the parent's leaf; false when an existing file must be kept.
bool ExtractTarget::prepareSlot(const TargetFolder::Parent& parent)
{
    struct stat info {};
    // Nothing at the leaf leaves the way clear; AT_SYMLINK_NOFOLLOW makes a link at the leaf be
    // judged as a link, not as its target.
    if (::fstatat(parent.fd.get(), parent.leaf.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return true;
    if (S_ISDIR(info.st_mode)) {
        fail(arcerr::CannotOpenOutput);
        return false;
    }
    // A link at the leaf is removed even without overwrite, so the new entry never lands where
    // that link points; the O_EXCL open in writeFile refuses anything still left there.
    if (!m_options.overwrite && !S_ISLNK(info.st_mode)) {
        fail(arcerr::Skipped);
        return false;
    }
    ::unlinkat(parent.fd.get(), parent.leaf.constData(), 0);
    return true;
}

void ExtractTarget::setMeasure(std::function<qint64()> done, qint64 total)
{
    m_done = std::move(done);
    m_total = total;
}

bool ExtractTarget::keepGoing(const QByteArray& memberName)
{
    // Without a measure set, progress counts the bytes this target has written.
    if (reportProgress(memberName, m_done ? m_done() : m_bytes, m_total))
        return true;
    fail(arcerr::UserCancel, true);
    return false;
}

void ExtractTarget::done(const QByteArray& memberName)
{
    ++m_written;
    if (m_output)
        m_output->line(memberName);
}

void ExtractTarget::makeFolder(const QByteArray& memberName)
{
    // When member folders are dropped, no folder is made.
    if (m_options.junkPaths)
        return;
    const auto relative = place(memberName);
    if (!relative) {
        fail(arcerr::CannotOpenOutput);
        return;
    }
    // Asking for the parent of a dummy leaf below the folder makes the folder itself and every
    // folder above it: "a/b" makes "a" and "a/b".
    parentFor(*relative + "/x");
}

// Zero runs become holes (sparse members keep theirs); the file ends at the bytes read.
int ExtractTarget::copyData(int fd, const QByteArray& memberName, qint64 size, const Reader& read,
    const std::function<int()>& readError)
{
    // Copies in 256 KiB chunks until the reader answers 0; each chunk adds to progress, and a
    // cancel between chunks stops the copy.
    static constexpr qint64 chunk = 256 * 1024;
    QByteArray buffer(chunk, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const qint64 n = read(buffer.data(), chunk);
        if (n == 0)
            break;
        // A failed read takes its code from readError when one is given, else ReadError.
        if (n < 0)
            return readError ? readError() : arcerr::ReadError;
        if (const int code = writeWithHoles(fd, buffer.constData(), n))
            return code;
        total += n;
        m_bytes += n;
        if (!keepGoing(memberName))
            return arcerr::UserCancel;
    }
    // Truncating to the bytes read sets the length even when the data ended in a hole that
    // writeWithHoles never wrote.
    if (::ftruncate(fd, total) != 0)
        return errno == ENOSPC || errno == EDQUOT ? arcerr::DiskFull : arcerr::WriteError;
    // A declared size of -1 skips this check; otherwise 100 bytes read of 120 declared gives
    // BrokenData.
    return size >= 0 && total != size ? arcerr::BrokenData : 0;
}

void ExtractTarget::writeFile(const QByteArray& memberName, qint64 size, quint32 mode, std::time_t mtime,
    const Reader& read, const std::function<int()>& readError)
{
    // Progress is reported before anything is touched, so a cancel here leaves nothing of this
    // member behind.
    if (!keepGoing(memberName))
        return;
    const auto relative = place(memberName);
    if (!relative) {
        fail(arcerr::CannotOpenOutput);
        return;
    }
    const auto parent = parentFor(*relative);
    if (!parent)
        return;
    if (!enoughSpace(parent->fd.get(), size)) {
        fail(arcerr::DiskFull, true);
        return;
    }
    if (!prepareSlot(*parent))
        return;
    const int dir = parent->fd.get();
    const char* leaf = parent->leaf.constData();
    // O_EXCL and O_NOFOLLOW make the open fail rather than reuse or follow whatever is at the
    // leaf; 0600 keeps the file private until its mode is set.
    UniqueFd fd(::openat(dir, leaf, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid()) {
        fail(errno == EACCES || errno == EROFS ? arcerr::ReadOnlyTarget : arcerr::CannotOpenOutput);
        return;
    }
    int code = copyData(fd.get(), memberName, size, read, readError);
    if (code == 0) {
        ::fchmod(fd.get(), (mode ? mode : 0644) & 0777);
        const struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
        ::futimens(fd.get(), times);
    }
    // A failing close can still report a lost write, so it counts only when the copy itself
    // succeeded.
    if (::close(fd.get()) != 0 && code == 0)
        code = arcerr::WriteError;
    fd = UniqueFd();
    if (code != 0) {
        ::unlinkat(dir, leaf, 0);
        fail(code, code == arcerr::DiskFull || code == arcerr::UserCancel);
        return;
    }
    done(memberName);
}

void ExtractTarget::adoptFile(const QByteArray& memberName, const QByteArray& stagedPath, std::time_t mtime)
{
    const auto relative = place(memberName);
    struct stat info {};
    // lstat makes a staged link or folder count as missing; a missing staged file fails with
    // NotFound, an unsafe member name with CannotOpenOutput.
    if (!relative || ::lstat(stagedPath.constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        fail(relative ? arcerr::NotFound : arcerr::CannotOpenOutput);
        return;
    }
    const auto parent = parentFor(*relative);
    if (!parent || !prepareSlot(*parent))
        return;
    // renameat moves the staged file in one step, which works only within one file system.
    if (::renameat(AT_FDCWD, stagedPath.constData(), parent->fd.get(), parent->leaf.constData()) != 0) {
        fail(arcerr::WriteError);
        return;
    }
    const struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
    ::utimensat(parent->fd.get(), parent->leaf.constData(), times, AT_SYMLINK_NOFOLLOW);
    done(memberName);
}

bool ExtractTarget::fits(const QByteArray& memberName, qint64 size) const
{
    struct statvfs fs {};
    // An unsafe name counts as fitting, since it is refused when placed; so does a root whose file
    // system cannot be asked.
    return !place(memberName) || ::statvfs(m_root.constData(), &fs) != 0
        || qint64(fs.f_bavail) * qint64(fs.f_frsize) >= size;
}

void ExtractTarget::makeSymlink(const QByteArray& memberName, const QByteArray& linkTarget)
{
    const auto relative = place(memberName);
    // Links are refused with junkPaths, and also when their text would lead out of the root from
    // where they sit.
    if (!relative || m_options.junkPaths || !m_folder.linkStaysInside(*relative, linkTarget)) {
        fail(arcerr::CannotOpenOutput);
        return;
    }
    const auto parent = parentFor(*relative);
    if (!parent || !prepareSlot(*parent))
        return;
    if (::symlinkat(linkTarget.constData(), parent->fd.get(), parent->leaf.constData()) != 0) {
        fail(arcerr::CannotOpenOutput);
        return;
    }
    // Kept for finish(); a link counts as written but prints no output line.
    m_links << *relative;
    ++m_written;
}

// The member linked to is reached without following links: a hard link to a file outside,
// reached through a planted link, would hand that file to whoever owns the target.
void ExtractTarget::makeHardlink(const QByteArray& memberName, const QByteArray& existingMember)
{
    const auto relative = place(memberName);
    const auto sourceName = place(existingMember);
    if (!relative || !sourceName) {
        fail(arcerr::CannotOpenOutput);
        return;
    }
    // The existing member is looked up below the root without following links, and only a regular
    // file can be linked to.
    const TargetFolder::Parent source = m_folder.parentOf(*sourceName, false);
    struct stat info {};
    if (!source.fd.valid()
        || ::fstatat(source.fd.get(), source.leaf.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0
        || !S_ISREG(info.st_mode)) {
        fail(arcerr::CannotOpenOutput);
        return;
    }
    const auto parent = parentFor(*relative);
    if (!parent || !prepareSlot(*parent))
        return;
    // linkat with no flags links the entry itself, not anything it might point to.
    if (::linkat(source.fd.get(), source.leaf.constData(), parent->fd.get(), parent->leaf.constData(), 0) != 0)
        fail(arcerr::CannotOpenOutput);
    else
        ++m_written;
}

int ExtractTarget::finish()
{
    // Each link is checked again now that all are in place, since a later link can change where an
    // earlier one leads; an empty text is left alone.
    for (const QByteArray& link : std::as_const(m_links)) {
        const QByteArray text = m_folder.linkText(link);
        if (!text.isEmpty() && !m_folder.linkStaysInside(link, text)) {
            ::unlinkat(m_folder.fd(), link.constData(), 0);
            fail(arcerr::CannotOpenOutput);
        }
    }
    m_links.clear();
    return m_result;
}

} // namespace arckit
