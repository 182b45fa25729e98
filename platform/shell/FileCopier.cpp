/*
 * Copies one non-folder item into place by way of a temporary name in the target's folder. Regular
 * files are copied with copy_file_range, falling back to read and write, then checked against the
 * source's size, given its mode and times and optionally flushed. Links are recreated as links,
 * and other nodes are made with mknod. Only after all steps succeed is the temporary renamed onto
 * the target, with or without replacing; on failure past creation the temporary is unlinked.
 */
#include "platform/shell/FileCopier.h"

#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <vector>
#include <cstdio>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform {
namespace {

// Cancel is read between chunks: a few MiB, a moment even on a slow stick.
constexpr size_t Chunk = 4 << 20;

// Target "/a/b.txt" gives "/a/.dpx-<random base 36>.part", and a target without a slash uses ".".
// Keeping the temporary in the same folder keeps the final rename within one file system.
QByteArray temporaryName(const QByteArray& target)
{
    const int slash = int(target.lastIndexOf('/'));
    const QByteArray folder = slash < 0 ? QByteArray(".") : target.left(slash);
    return folder + "/.dpx-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".part";
}

// Returns 0 or an errno value. Without replace, RENAME_NOREPLACE refuses an existing target with
// EEXIST. Where that flag gives EINVAL, an lstat check followed by a plain rename stands in.
int placeUnderName(const QByteArray& temp, const QByteArray& target, bool replace)
{
    const int rc = replace ? ::rename(temp.constData(), target.constData())
                           : ::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE);
    if (rc == 0)
        return 0;
    if (!replace && errno == EINVAL) {   // a file system without the no-replace rename
        struct stat st;
        if (::lstat(target.constData(), &st) == 0)
            return EEXIST;
        if (::rename(temp.constData(), target.constData()) == 0)
            return 0;
    }
    return errno;
}

// times[0] is the access time and times[1] the modification time; AT_SYMLINK_NOFOLLOW sets a
// link's own times.
int setTimes(int dirFd, const char* path, const struct stat& st, int flags)
{
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    return ::utimensat(dirFd, path, times, flags) == 0 ? 0 : errno;
}

// Starts the device write of what was just written and waits for the chunk before it, so about
// two chunks at most wait in memory: progress follows the device's real speed, and the closing
// fsync (which lets no events run) has little left to do even on a slow stick.
void writeBehind(int fd, qint64 from, qint64 to, qint64* waitedTo)
{
    ::sync_file_range(fd, from, to - from, SYNC_FILE_RANGE_WRITE);
    // With 4 MiB chunks, the first call (from 0) waits for nothing; the second (from 4 MiB) waits
    // for [0, 4 MiB) and moves waitedTo to 4 MiB.
    if (from > *waitedTo)
        ::sync_file_range(fd, *waitedTo, from - *waitedTo,
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
    *waitedTo = from;
}

} // namespace

// Copies in Chunk steps until a zero return marks end of file, adding each step to *copied.
// Returns 0, an errno value, or ECANCELED when progress returns false.
int FileCopier::copyFileData(int in, int out, bool sync, const Progress& progress, qint64* copied)
{
    bool kernelCopy = true;
    qint64 waitedTo = 0;
    std::vector<char> buffer;
    while (true) {
        ssize_t n;
        if (kernelCopy) {
            n = ::copy_file_range(in, nullptr, out, nullptr, Chunk, 0);
            // These errors mean the kernel copy cannot serve this pair of descriptors. Nothing
            // moved, so the loop restarts on the 1 MiB read/write path for the rest of the file.
            if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EPERM)) {
                kernelCopy = false;
                continue;
            }
        } else {
            buffer.resize(1 << 20);
            n = ::read(in, buffer.data(), buffer.size());
            // Loops until the whole read is written, since write may take part of it; EINTR
            // retries the same write.
            for (ssize_t done = 0; n > 0 && done < n;) {
                const ssize_t w = ::write(out, buffer.data() + done, n - done);
                if (w < 0) {
                    if (errno == EINTR)
                        continue;
                    return errno;
                }
                done += w;
            }
        }
        // An interrupted read or kernel copy is retried; any other error ends the copy with that
        // errno.
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return 0;
        *copied += n;
        if (sync)
            writeBehind(out, *copied - n, *copied, &waitedTo);
        if (progress && !progress(n))
            return ECANCELED;
    }
}

int FileCopier::copy(const QByteArray& source, const struct stat& st, const QByteArray& target,
                     Options options, const Progress& progress)
{
    const QByteArray temp = temporaryName(target);
    int error = 0;
    if (S_ISLNK(st.st_mode)) {
        // A link's st_size is its target's length; when it is 0 PATH_MAX is used, plus one byte
        // for the terminator readlink does not write.
        std::vector<char> link(size_t(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        const ssize_t n = ::readlink(source.constData(), link.data(), link.size() - 1);
        if (n < 0)
            return errno;
        link[size_t(n)] = 0;
        if (::symlink(link.data(), temp.constData()) != 0)
            return errno;
        // The result of setTimes is ignored here and for nodes, so failing to set times does not
        // fail the copy.
        setTimes(AT_FDCWD, temp.constData(), st, AT_SYMLINK_NOFOLLOW);
    } else if (!S_ISREG(st.st_mode)) {
        if (::mknod(temp.constData(), st.st_mode, st.st_rdev) != 0)
            return errno;
        setTimes(AT_FDCWD, temp.constData(), st, 0);
    } else {
        const int in = ::open(source.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (in < 0)
            return errno;
        // O_EXCL creates a fresh file, and mode 0600 keeps it private until fchmod gives it the
        // source's mode.
        const int out = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (out < 0) {
            error = errno;
            ::close(in);
            return error;
        }
        qint64 copied = 0;
        error = copyFileData(in, out, options.sync, progress, &copied);
        struct stat now, written;
        // Both the copied count and the written size must equal the source's size now; a source
        // that grew or shrank during the copy gives VerifyFailed.
        if (!error && (::fstat(in, &now) != 0 || ::fstat(out, &written) != 0))
            error = errno;
        if (!error && (written.st_size != now.st_size || copied != now.st_size))
            error = VerifyFailed;
        // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file type.
        if (!error && ::fchmod(out, st.st_mode & 07777) != 0)
            error = errno;
        if (!error) {
            const struct timespec times[2] = {st.st_atim, st.st_mtim};
            if (::futimens(out, times) != 0)
                error = errno;
        }
        // Flushing before the rename means that, with sync, the final name appears only for data
        // already on disk.
        if (!error && options.sync && ::fsync(out) != 0)
            error = errno;
        // A close error also fails the copy, since some file systems report write errors only
        // then.
        if (::close(out) != 0 && !error)
            error = errno;
        ::close(in);
    }
    if (!error)
        error = placeUnderName(temp, target, options.replace);
    // Any failure after the temporary was made, including a failed rename, removes it.
    if (error)
        ::unlink(temp.constData());
    return error;
}

// Runs after the folder's contents are in place, so later entries do not alter its times and a
// read-only mode does not block filling it.
int FileCopier::copyFolderAttributes(const struct stat& st, const QByteArray& target)
{
    if (::chmod(target.constData(), st.st_mode & 07777) != 0)
        return errno;
    return setTimes(AT_FDCWD, target.constData(), st, 0);
}

} // namespace platform
