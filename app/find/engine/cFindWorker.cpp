/*
 * Walks folders for one lane of a search. Run takes tasks from the shared queue, searchFolder
 * opens each one and admit decides whether it is read. Each getdents64 record goes to entry, which
 * queues subfolders through descend. For a matching name, entry stats, filters and builds a result
 * in found, reading contents with scanFile or archives with searchArchive. Results gather in a
 * local batch that flush hands to the job after 512 results or 30 ms, and always when the worker
 * ends.
 */
#include "app/find/engine/cFindWorker.h"

#include "app/find/engine/cArchiveSearch.h"
#include "app/find/engine/cFindJob.h"
#include "app/find/engine/cMountMap.h"
#include "app/find/engine/cTextScanner.h"
#include "app/find/engine/cVisitedFolders.h"
#include "platform/core/FileName.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// One getdents64 buffer per worker, reused for every folder.
constexpr std::size_t EntryBuffer = 64 * 1024;
constexpr qsizetype BatchMost = 512;
constexpr qint64 BatchMs = 30;

// A file's content as the scanner reads it. A file whose size is known ends there without asking
// the kernel once more: one that grew meanwhile shows as changed when it is looked at afterwards.
class FileSource : public BlockSource {
public:
    // A size of 0 counts as unknown (-1), so a file that reports itself empty is still read to its
    // end.
    FileSource(int fd, qint64 size) : m_fd(fd), m_left(size > 0 ? size : -1) {}
    qint64 Read(char* to, qint64 max) override
    {
        if (m_left == 0)
            return 0;
        for (;;) {
            // With a known size, no read asks past it: size 100 with max 64 KiB asks for 100
            // bytes, leaving m_left at 0, so the next call returns 0 without reading.
            const ssize_t got = ::read(m_fd, to, std::size_t(m_left > 0 ? std::min(max, m_left) : max));
            if (got > 0 && m_left > 0)
                m_left -= got;
            // A read broken by a signal is retried; any other error returns -1 with errno set.
            if (got >= 0 || errno != EINTR)
                return got;
        }
    }

private:
    int m_fd;
    qint64 m_left;   // -1: read to the end
};

// Another file under the name, or the same one written to since the walk looked at it.
bool changedWhileRead(const struct stat& before, const struct stat& after)
{
    return before.st_ino != after.st_ino || before.st_dev != after.st_dev || before.st_size != after.st_size
        || before.st_mtim.tv_sec != after.st_mtim.tv_sec || before.st_mtim.tv_nsec != after.st_mtim.tv_nsec;
}

} // namespace

struct cFindWorker::Folder {
    int fd = -1;
    // Refers to Run's task variable, so it is valid for this one folder only.
    const cFolderQueue::Task& task;
    QString text;   // the folder's path as shown, made with its first result

    const QString& shown()
    {
        if (text.isEmpty())
            text = platform::DecodeFileName(task.path);
        return text;
    }
};

cFindWorker::cFindWorker(Shared shared, int lane)
    : m_shared(std::move(shared)), m_job(*m_shared.job), m_lane(lane), m_entries(EntryBuffer)
{
    // The scanner gets the stop flag, so a scan of a long file ends when the search is stopped.
    if (const cTextMatcher* text = m_job.Text()) {
        const FindCriteria& c = m_job.Criteria();
        m_scanner = std::make_unique<cTextScanner>(*text, c.Encoding, c.SearchBinary, m_job.StopFlag());
    }
    m_sinceFlush.start();
}

cFindWorker::~cFindWorker() = default;

void cFindWorker::Run()
{
    cFolderQueue::Task task;
    while (!m_job.Stopped() && m_shared.queue->Next(m_lane, task)) {
        searchFolder(task);
        // Done comes after the read: subfolders pushed meanwhile keep pending above zero, so
        // waiting workers do not see the walk as finished early.
        m_shared.queue->Done();
        flush(false);
    }
    flush(true);
}

void cFindWorker::searchFolder(cFolderQueue::Task& task)
{
    // O_DIRECTORY makes the open fail for anything but a folder. The errno is reported and nothing
    // is listed.
    const int fd = ::open(task.path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        m_job.Report(FindProblem::Kind::UnreadableFolder, task.path, errno);
        return;
    }
    // Entering comes only after admit, so the folder shown is one that is actually read.
    if (admit(fd, task)) {
        m_job.Entering(task.path);
        Folder folder{fd, task, {}};
        for (;;) {
            // getdents64 gives the bytes filled, 0 at the end or below 0 on error. After an error,
            // the folder's reading stops with what was already found.
            const long got = ::getdents64(fd, m_entries.data(), m_entries.size());
            if (got < 0)
                m_job.Report(FindProblem::Kind::UnreadableFolder, task.path, errno);
            if (got <= 0)
                break;
            // Records vary in length, and d_reclen steps to the next one. A stop noticed in
            // mid-buffer also ends the outer loop below.
            for (long at = 0; at < got && !m_job.Stopped();) {
                const auto* e = reinterpret_cast<const dirent64*>(m_entries.data() + at);
                at += e->d_reclen;
                const char* name = e->d_name;
                if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                    continue;
                entry(folder, name, e->d_type);
            }
            if (m_job.Stopped())
                break;
        }
    }
    ::close(fd);
}

// Whether an opened folder is to be read: a folder reached again through a link is not, nor is
// one of the kernel's file systems reached through one.
bool cFindWorker::admit(int fd, cFolderQueue::Task& task)
{
    const FindCriteria& c = m_job.Criteria();
    // An ordinary subfolder, not followed through a link and without FollowLinks, needs no fstat.
    // Start folders, folders reached through links, and every folder when links are followed are
    // checked.
    if (task.depth > 0 && !task.viaLink && !c.FollowLinks)
        return true;
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return false;
    // The start folder's device is stored in the task, and descend copies it into every child.
    if (task.depth == 0)
        task.rootDevice = st.st_dev;
    // With FollowLinks, every folder entered is recorded by device and inode. One that Enter
    // refuses is skipped, and reported as a loop only when it was reached through a link.
    if (c.FollowLinks && !m_shared.visited->Enter(st.st_dev, st.st_ino)) {
        if (task.viaLink)
            m_job.Report(FindProblem::Kind::LinkLoop, task.path, ELOOP);
        return false;
    }
    if (task.viaLink) {
        struct statfs fs;
        // Only folders reached through links are checked here. Plain subfolders on another mount
        // are stopped in descend through the mount map.
        if (c.OneFileSystem && st.st_dev != task.rootDevice)
            return false;
        if (::fstatfs(fd, &fs) == 0 && (fs.f_type == 0x9fa0 || fs.f_type == 0x62656572))   // proc, sysfs
            return false;
    }
    return true;
}

void cFindWorker::entry(Folder& folder, const char* name, unsigned char type)
{
    const FindCriteria& c = m_job.Criteria();
    const std::size_t length = std::strlen(name);
    struct stat st;
    bool known = false;
    bool isFolder = type == DT_DIR;
    // d_type is trusted when known. A stat is made only for an unknown type, or for a link when
    // links are followed; that stat follows the link, so a link to a folder counts as a folder.
    if (type == DT_UNKNOWN || (type == DT_LNK && c.FollowLinks)) {
        known = ::fstatat(folder.fd, name, &st, c.FollowLinks ? 0 : AT_SYMLINK_NOFOLLOW) == 0;
        isFolder = known && S_ISDIR(st.st_mode);
    }
    // Descending comes before name matching, so folders whose names do not match are still walked.
    if (isFolder)
        descend(folder, name, length, type == DT_LNK ? &st : nullptr);
    const bool archive = c.SearchArchives && !isFolder && cArchiveSearch::IsArchiveName(name, length);
    const bool named = m_job.Names().Matches(name, length);
    if (!named && !archive)
        return;
    // Only now is the entry looked at: most names of a big tree never get this far.
    if (!known && ::fstatat(folder.fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return;   // gone since the folder was read
    // Only a regular file is opened as an archive, so a link with an archive's name is not.
    if (archive && S_ISREG(st.st_mode))
        searchArchive(folder, name);
    // Dates are compared in whole seconds.
    if (named && m_job.Wanted(isFolder, st.st_size, st.st_mtim.tv_sec))
        found(folder, name, st);
}

void cFindWorker::descend(const Folder& folder, const char* name, std::size_t length, const struct stat* target)
{
    const FindCriteria& c = m_job.Criteria();
    const cFolderQueue::Task& task = folder.task;
    // Hidden and MayEnter pruning stop a whole branch from ever reaching the queue.
    if ((c.SkipHidden && name[0] == '.') || !m_job.Names().MayEnter(name, length))
        return;
    // A negative MaxDepth means no limit. MaxDepth 1 queues the children of start folders (depth
    // 1) but not grandchildren.
    if (c.MaxDepth >= 0 && task.depth + 1 > c.MaxDepth)
        return;
    cFolderQueue::Task child{task.path + QByteArray(name, qsizetype(length)), task.depth + 1, task.rootDevice,
                             target != nullptr};
    // Mount points are looked up by the path without its trailing "/", which is why the slash is
    // added only afterwards. They are skipped under OneFileSystem, and always when the kernel owns
    // them.
    if (const QByteArray* type = m_shared.mounts->TypeOf(child.path)) {
        if (c.OneFileSystem || cMountMap::IsPseudo(*type))
            return;
    }
    child.path += '/';
    // A folder that is itself another start folder is left to its own walk. With a single start
    // folder, the lookup is skipped.
    if (m_shared.roots->size() > 1 && m_shared.roots->contains(child.path))
        return;
    m_shared.queue->Push(m_lane, std::move(child));
}

void cFindWorker::found(Folder& folder, const char* name, const struct stat& st)
{
    const bool isFolder = S_ISDIR(st.st_mode);
    FindResult result;
    // With text criteria, only regular files with a match become results. Line and match come from
    // scanFile, and the fields below fill in the rest.
    if (const cTextMatcher* text = m_job.Text(); text && !isFolder) {
        if (!S_ISREG(st.st_mode))
            return;
        std::optional<FindResult> scanned = scanFile(folder.fd, name, folder.task.path + name, st);
        if (!scanned)
            return;
        result = std::move(*scanned);
    }
    result.Folder = folder.shown();
    result.Name = platform::DecodeFileName(QByteArray(name));
    result.Size = isFolder ? 0 : st.st_size;
    result.Modified = st.st_mtim.tv_sec;
    result.IsFolder = isFolder;
    m_batch.append(std::move(result));
    // A full batch is handed over at once, without waiting for the folder to end.
    if (m_batch.size() >= BatchMost)
        flush(true);
}

std::optional<FindResult> cFindWorker::scanFile(int folderFd, const char* name, const QByteArray& path,
                                                const struct stat& seen)
{
    // The name may have been replaced since it was looked at: O_NONBLOCK keeps the open of a FIFO
    // from hanging, and O_NOFOLLOW refuses a link when links are not followed.
    const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (m_job.Criteria().FollowLinks ? 0 : O_NOFOLLOW);
    const int fd = ::openat(folderFd, name, flags);
    if (fd < 0) {
        m_job.Report(FindProblem::Kind::SkippedFile, path, errno);
        return std::nullopt;
    }
    FileSource source(fd, seen.st_size);
    const cTextScanner::Outcome outcome = m_scanner->Scan(source);
    struct stat after;
    // A failing fstat counts as a change.
    const bool changed = ::fstat(fd, &after) != 0 || changedWhileRead(seen, after);
    ::close(fd);
    using Status = cTextScanner::Outcome::Status;
    // A file that changed is reported with error 0 and not listed, even if it matched. A stopped
    // scan is dropped without a report.
    if (outcome.status == Status::Failed || (changed && outcome.status != Status::Stopped)) {
        m_job.Report(FindProblem::Kind::SkippedFile, path, outcome.status == Status::Failed ? outcome.error : 0);
        return std::nullopt;
    }
    if (outcome.status != Status::Match)
        return std::nullopt;
    FindResult result;
    result.Line = outcome.line;
    result.MatchStart = outcome.matchStart;
    result.MatchLength = outcome.matchLength;
    return result;
}

void cFindWorker::searchArchive(const Folder& folder, const char* name)
{
    const QByteArray path = folder.task.path + name;
    // The archive search appends to the same batch, and a failure is reported with the error it
    // gave.
    cArchiveSearch search(m_job, m_scanner.get());
    int error = 0;
    if (!search.Search(path, m_batch, &error))
        m_job.Report(FindProblem::Kind::SkippedFile, path, error);
}

void cFindWorker::flush(bool always)
{
    // With always set, any non-empty batch is handed over; otherwise only after 512 results or 30
    // ms.
    if (m_batch.isEmpty() || (!always && m_batch.size() < BatchMost && m_sinceFlush.elapsed() < BatchMs))
        return;
    m_job.Deliver(m_batch);
    m_sinceFlush.restart();
}
