/*
 * Carries out one shell file request (delete, rename, copy or move) on byte-encoded paths. run
 * checks that names stay inside the request's folder, expands wildcards, optionally counts totals
 * for the progress window, then hands each top-level source to deleteTop, renameTop or
 * transferTop. Every step that can fail runs through attempt, which asks Retry, Skip or Cancel and
 * records the first skipped error. m_cancelled, m_aborted and m_firstError end the loops and form
 * the FileOpResult. tick and going poll the link for cancellation and throttle progress reports,
 * and announce reports each finished change.
 */
#include "platform/shell/FileOpEngine.h"

#include "platform/shell/FileCopier.h"
#include "platform/core/FileName.h"
#include "platform/shell/ShellTypes.h"
#include "platform/shell/Trash.h"
#include "platform/shell/TreeRemover.h"
#include "platform/shell/Wildcard.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

// Often enough for a moving bar, seldom enough that a tree of small files is not slowed by it.
constexpr int ReportIntervalMs = 100;

// "/a/b" gives "/a"; "/a", and a path without a slash, give "/".
QByteArray parentOf(const QByteArray& path)
{
    const int slash = int(path.lastIndexOf('/'));
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// "/a/b" gives "b"; a path without a slash is returned whole.
QByteArray nameOf(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// Avoids "//x" when the folder is the root.
QByteArray child(const QByteArray& folder, const QByteArray& name)
{
    return (folder == "/" ? QByteArray() : folder) + '/' + name;
}

bool lstatOf(const QByteArray& path, struct stat* st)
{
    return ::lstat(path.constData(), st) == 0;
}

// Resolves links, "." and ".."; a path that cannot be resolved, e.g. one that does not exist,
// comes back unchanged.
QByteArray realPath(const QByteArray& path)
{
    char* real = ::realpath(path.constData(), nullptr);
    if (!real)
        return path;
    QByteArray result(real);
    std::free(real);
    return result;
}

// A name relative to the request's folder must name something inside it: "..", or a name that is
// only ".", would reach the folder itself or above it (a delete would take the parent with it).
bool staysInside(const QString& name)
{
    if (name.startsWith(u'/'))
        return true;   // a full path names its item itself
    // "a/../b" and "./." fail, "a/./b" passes, and an empty name fails because it has no parts.
    bool named = false;
    for (const QString& part : name.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u"..")
            return false;
        named = named || part != u".";
    }
    return named;
}

// The same device and inode means one file, whatever its names.
bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether target names source itself: by its own path, through a link to a folder on the way,
// or through a second mount of its folder (where a rename fails as if across file systems).
bool sameItem(const QByteArray& source, const QByteArray& target)
{
    // Target need not exist, so only its parent is resolved and its name appended. The second test
    // catches a second mount: the names match and both parents are the same directory by device
    // and inode.
    if (realPath(source) == realPath(parentOf(target)) + '/' + nameOf(target))
        return true;
    struct stat from, to;
    return nameOf(source) == nameOf(target) && ::stat(parentOf(source).constData(), &from) == 0
        && ::stat(parentOf(target).constData(), &to) == 0 && sameFile(from, to);
}

// Whether target (not yet existing) would lie inside the folder source, by whatever path.
bool insideItself(const QByteArray& source, const QByteArray& target)
{
    // Walks from the target's real parent up to "/", comparing each level with the source folder.
    // Copying /a to /a/b/c checks /a/b, then /a, which matches.
    struct stat folder, level;
    if (::stat(source.constData(), &folder) != 0)
        return false;
    for (QByteArray at = realPath(parentOf(target));; at = parentOf(at)) {
        if (::stat(at.constData(), &level) == 0 && sameFile(folder, level))
            return true;
        if (at == "/")
            return false;
    }
}

// Skips "." and ".."; *error is 0 once the folder is opened and read.
QList<QByteArray> childrenOf(const QByteArray& folder, int* error)
{
    QList<QByteArray> names;
    DIR* dir = ::opendir(folder.constData());
    if (!dir) {
        *error = errno;
        return names;
    }
    while (dirent* e = ::readdir(dir)) {
        const char* n = e->d_name;
        if (!(n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))))
            names.append(QByteArray(n));
    }
    ::closedir(dir);
    *error = 0;
    return names;
}

// Moves the file source over target in one file system. When target is another name of the same
// file in another folder (a hard link), rename does nothing at all: the move is done by letting go
// of the source's name. Within one folder two such names may be one entry (a file system that
// ignores case), so there the rename stands.
int replaceWith(const QByteArray& source, const struct stat& st, const QByteArray& target)
{
    // otherName holds only when target exists, is the same inode as the source, and the two
    // parents differ.
    struct stat existing, from, to;
    const bool otherName = ::lstat(target.constData(), &existing) == 0 && sameFile(st, existing)
        && ::stat(parentOf(source).constData(), &from) == 0 && ::stat(parentOf(target).constData(), &to) == 0
        && !sameFile(from, to);
    if (otherName)
        return ::unlink(source.constData()) == 0 ? 0 : errno;
    return ::rename(source.constData(), target.constData()) == 0 ? 0 : errno;
}

// A folder cannot replace a file, nor a file a folder; 0 once the clash is gone.
int kindClash(const struct stat& source, const QByteArray& target)
{
    // Returns 0 when the target is missing or of the same kind. Otherwise it returns EISDIR for a
    // folder and ENOTDIR for a file, and as an attempt action a Retry checks again.
    struct stat now;
    if (::lstat(target.constData(), &now) != 0 || S_ISDIR(now.st_mode) == S_ISDIR(source.st_mode))
        return 0;
    return S_ISDIR(now.st_mode) ? EISDIR : ENOTDIR;
}

// Called after the item exists, so lstat sees what was actually made.
quint32 createdEvent(const QByteArray& path)
{
    struct stat st;
    return lstatOf(path, &st) && S_ISDIR(st.st_mode) ? SHCNE_MKDIR : SHCNE_CREATE;
}

} // namespace

// m_ask captures a raw pointer to the link; m_link keeps it alive for as long as the engine runs.
FileOpEngine::FileOpEngine(const FileOpRequest& request, std::shared_ptr<FileOpLink> link, bool counts)
    : m_request(request), m_function(request.function), m_flags(request.flags),
      m_base(EncodeFileName(request.folder.isEmpty() ? QDir::currentPath() : request.folder)), m_link(std::move(link)),
      m_ask([link = m_link.get()](const Question& question) { return link->ask(question); }), m_counts(counts)
{
    // "/home/u//" becomes "/home/u", while "/" stays as it is.
    while (m_base.size() > 1 && m_base.endsWith('/'))
        m_base.chop(1);
    m_sinceReport.start();
}

// Trailing slashes are trimmed; with base "/b", "x/" becomes "/b/x". Empty and absolute paths come
// back as they are.
QByteArray FileOpEngine::absolute(const QString& path) const
{
    QByteArray bytes = EncodeFileName(path);
    while (bytes.size() > 1 && bytes.endsWith('/'))
        bytes.chop(1);
    if (bytes.isEmpty() || bytes.startsWith('/'))
        return bytes;
    return child(m_base, bytes);
}

QList<QByteArray> FileOpEngine::expandSources() const
{
    QList<QByteArray> result;
    for (const QString& source : m_request.sources)
        if (!source.isEmpty())
            result += Wildcard::expand(absolute(source));
    return result;
}

FileOpResult FileOpEngine::run()
{
    // Only when the request names a folder; any source that reaches outside it ends the run with
    // EINVAL before anything is touched.
    if (!m_request.folder.isEmpty() && !std::all_of(m_request.sources.begin(), m_request.sources.end(), staysInside))
        return {EINVAL, false};
    // going() is polled first, so a link that is already cancelled skips expansion.
    const QList<QByteArray> sources = going() ? expandSources() : QList<QByteArray>();
    if (m_counts && !m_cancelled)
        scanTotals(sources);
    if (!m_cancelled)
        perform(sources);
    // Forced, so the final counts are shown even within the report interval.
    if (m_counts && reportDue(true))
        m_link->progress(m_from, m_to, m_bytesDone, m_itemsDone);
    FileOpResult result;
    // Cancellation wins over any error. aborted also covers a No answered to a question.
    result.code = m_cancelled ? FileOpResult::Cancelled : m_firstError;
    result.aborted = m_cancelled || m_aborted;
    result.itemsDone = m_itemsDone;
    // bytesDone reports only the sizes of files copied completely, not m_bytesDone, which includes
    // partial chunks.
    result.bytesDone = m_bytesCopied;
    return result;
}

void FileOpEngine::perform(const QList<QByteArray>& sources)
{
    if (m_function == FO_DELETE) {
        const bool toTrash = m_flags & FOF_ALLOWUNDO;
        // One confirmation covers all sources; a No deletes nothing.
        if (!(m_flags & FOF_NOCONFIRMATION) && !FileOpQuestions::confirmDelete(m_ask, sources, toTrash))
            m_aborted = true;
        for (qsizetype i = 0; !m_aborted && going() && i < sources.size(); ++i)
            deleteTop(sources[i]);
    } else if (m_function == FO_RENAME) {
        // Rename uses only the first source.
        if (!sources.isEmpty())
            renameTop(sources.first());
    } else if (m_function == FO_COPY || m_function == FO_MOVE) {
        QByteArray folder, asName;
        // Each source goes to folder/name, or to asName when the target is a single new name.
        if (prepareTarget(sources, &folder, &asName)) {
            for (qsizetype i = 0; going() && i < sources.size(); ++i)
                transferTop(sources[i], asName.isEmpty() ? child(folder, nameOf(sources[i])) : asName);
        }
    } else {
        // Any other function is rejected with EINVAL.
        m_firstError = EINVAL;
    }
}

// The target is a folder when it ends in a slash or backslash, when there are several sources, or
// when it exists as a folder. One source with a missing "/d/b.txt" gives the name "/d/b.txt". Two
// sources with a missing "/d/new" create that folder after confirmation.
bool FileOpEngine::prepareTarget(const QList<QByteArray>& sources, QByteArray* folder, QByteArray* asName)
{
    const QByteArray target = absolute(m_request.target);
    if (target.isEmpty()) {
        m_firstError = ENOENT;
        return false;
    }
    struct stat st;
    const bool exists = ::stat(target.constData(), &st) == 0;
    const bool asFolder = m_request.target.endsWith(QLatin1Char('/')) || m_request.target.endsWith(QLatin1Char('\\'))
        || sources.size() > 1 || (exists && S_ISDIR(st.st_mode));
    if (!asFolder) {
        *folder = parentOf(target);
        *asName = target;
        return true;
    }
    *folder = target;
    if (exists)
        return true;
    if (!(m_flags & FOF_NOCONFIRMMKDIR) && !FileOpQuestions::confirmCreateFolder(m_ask, target)) {
        m_aborted = true;
        return false;
    }
    // Finds the highest missing ancestor, so one SHCNE_MKDIR covers the whole new chain; for
    // target /x/y/z where only /x exists, that is /x/y.
    QByteArray topMade = target;
    while (parentOf(topMade) != topMade && !lstatOf(parentOf(topMade), &st))
        topMade = parentOf(topMade);
    if (!attempt(target, [&] { return QDir().mkpath(DecodeFileName(target)) ? 0 : (errno ? errno : EACCES); }))
        return false;
    announce(SHCNE_MKDIR, topMade);
    return true;
}

// "a.txt" tries "Copy of a.txt", then "Copy (2) of a.txt" and upward, taking the first name lstat
// cannot find.
QByteArray FileOpEngine::copyName(const QByteArray& folder, const QByteArray& name) const
{
    for (int n = 1;; ++n) {
        const QByteArray candidate = child(folder, n == 1 ? "Copy of " + name : "Copy (" + QByteArray::number(n) + ") of " + name);
        struct stat st;
        if (!lstatOf(candidate, &st))
            return candidate;
    }
}

void FileOpEngine::transferTop(const QByteArray& source, const QByteArray& target)
{
    struct stat st;
    if (!attempt(source, [&] { return lstatOf(source, &st) ? 0 : errno; }))
        return;
    QByteArray to = target;
    // Copying onto itself makes a "Copy of" name, while moving onto itself does nothing.
    if (sameItem(source, target)) {
        if (m_function == FO_MOVE)
            return;   // already where it should go
        to = copyName(parentOf(target), nameOf(target));
    }
    if (S_ISDIR(st.st_mode) && insideItself(source, to)) {
        // The refusal goes through attempt so the user sees it and can skip or cancel.
        attempt(source, [] { return FileOpQuestions::IntoItself; });
        return;
    }
    setItem(source, parentOf(to));
    bool done = false;
    struct stat folder;
    // Same device as the target's folder means a move can rename; otherwise it copies, and a move
    // also deletes.
    const bool sameDevice = ::stat(parentOf(to).constData(), &folder) == 0 && folder.st_dev == st.st_dev;
    if (m_function == FO_MOVE && sameDevice)
        done = moveWithin(source, to);
    else
        done = transfer(source, to, m_function == FO_MOVE);
    // A move by rename is announced as one rename. Other cases announce the created target and,
    // when the source is gone, its deletion.
    if (done && m_function == FO_MOVE && sameDevice) {
        announce(S_ISDIR(st.st_mode) ? SHCNE_RENAMEFOLDER : SHCNE_RENAMEITEM, source, to);
        return;
    }
    struct stat now;
    if (lstatOf(to, &now))
        announce(createdEvent(to), to);
    if (m_function == FO_MOVE && !lstatOf(source, &now))
        announce(S_ISDIR(st.st_mode) ? SHCNE_RMDIR : SHCNE_DELETE, source);
}

// Moves inside one file system by renaming; a clash with an existing folder merges into it.
bool FileOpEngine::moveWithin(const QByteArray& source, const QByteArray& target)
{
    // tick(0) polls for cancellation and may report progress before each item.
    if (!tick(0))
        return false;
    struct stat st, existing;
    if (!attempt(source, [&] { return lstatOf(source, &st) ? 0 : errno; }))
        return false;
    // The no-replace rename refuses an existing target, so an overwrite is always asked about
    // first.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EINVAL && !lstatOf(target, &existing) && ::rename(source.constData(), target.constData()) == 0)
        return true;   // a file system without the no-replace rename
    // EXDEV can occur even on one device, e.g. through a second mount, so the move falls back to
    // copy and delete.
    if (errno == EXDEV)
        return transfer(source, target, true);
    // Other errors are retried through attempt with a plain rename, so the user sees them.
    if (errno != EEXIST && errno != ENOTEMPTY)
        return attempt(source, [&] { return ::rename(source.constData(), target.constData()) == 0 ? 0 : errno; });
    const Resolution resolution = resolveConflict(source, target);
    if (resolution != Resolution::Replace)
        return false;
    // The target vanished after the question, so the move is simply tried again.
    if (!lstatOf(target, &existing))
        return moveWithin(source, target);
    if (S_ISDIR(st.st_mode) != S_ISDIR(existing.st_mode))
        return attempt(source, [&] { return kindClash(st, target); }) && moveWithin(source, target);
    if (!S_ISDIR(st.st_mode))
        return attempt(source, [&] { return replaceWith(source, st, target); });
    // Folder onto folder merges: each child moves recursively, and the emptied source is removed
    // only when every child moved.
    int error = 0;
    bool all = true;
    for (const QByteArray& name : childrenOf(source, &error)) {
        if (m_cancelled)
            return false;
        all = moveWithin(child(source, name), child(target, name)) && all;
    }
    if (error)
        return attempt(source, [error] { return error; });
    return all && attempt(source, [&] { return ::rmdir(source.constData()) == 0 ? 0 : errno; });
}

FileOpEngine::Resolution FileOpEngine::resolveConflict(const QByteArray& source, const QByteArray& target)
{
    // YesToAll is remembered for the rest of the run. No skips this item but marks the result
    // aborted. CancelAll stops everything.
    if (m_yesToAll || (m_flags & FOF_NOCONFIRMATION))
        return Resolution::Replace;
    switch (FileOpQuestions::askConflict(m_ask, m_function, source, target)) {
    case FileOpQuestions::YesToAll:
        m_yesToAll = true;
        return Resolution::Replace;
    case FileOpQuestions::Yes:
        return Resolution::Replace;
    case FileOpQuestions::No:
        m_aborted = true;
        return Resolution::Skip;
    case FileOpQuestions::CancelAll:
        break;
    }
    m_cancelled = true;
    return Resolution::Stop;
}

// Copies source to target (and for a move, removes each source item once its copy is complete).
bool FileOpEngine::transfer(const QByteArray& source, const QByteArray& target, bool move)
{
    struct stat st, existing;
    if (!attempt(source, [&] { return lstatOf(source, &st) ? 0 : errno; }))
        return false;
    bool merge = false;
    // An existing target is asked about first. A kind clash is cleared through kindClash and the
    // transfer retried, while a folder onto a folder merges.
    if (lstatOf(target, &existing)) {
        if (resolveConflict(source, target) != Resolution::Replace)
            return false;
        if (S_ISDIR(st.st_mode) != S_ISDIR(existing.st_mode))
            return attempt(source, [&] { return kindClash(st, target); }) && transfer(source, target, move);
        merge = S_ISDIR(st.st_mode);
    }
    if (S_ISDIR(st.st_mode))
        return transferFolder(source, st, target, merge, move);
    // replace is true when the target still exists after Replace. sync is set for moves, so the
    // source is deleted only after its copy is on disk.
    const FileCopier::Options options{lstatOf(target, &existing), move};
    const bool copied = attempt(source, [&] {
        return FileCopier::copy(source, st, target, options, [this](qint64 bytes) { return tick(bytes); });
    });
    if (copied) {
        ++m_itemsDone;
        // Adds the size from lstat, taken before copying.
        m_bytesCopied += st.st_size;
    }
    if (!copied || !move)
        return copied;
    // ENOENT is accepted: the source is already gone.
    return attempt(source, [&] { return ::unlink(source.constData()) == 0 || errno == ENOENT ? 0 : errno; });
}

bool FileOpEngine::transferFolder(const QByteArray& source, const struct stat& st, const QByteArray& target, bool merge, bool move)
{
    // The new folder is made with mode 0700; EEXIST is accepted. A merge leaves the existing
    // folder's attributes alone.
    if (!merge && !attempt(target, [&] { return ::mkdir(target.constData(), 0700) == 0 || errno == EEXIST ? 0 : errno; }))
        return false;
    int error = 0;
    QList<QByteArray> names;
    bool all = attempt(source, [&] { names = childrenOf(source, &error); return error; });
    for (const QByteArray& name : names) {
        if (m_cancelled || !tick(0)) {
            all = false;
            break;
        }
        all = transfer(child(source, name), child(target, name), move) && all;
    }
    // Made private while it fills; the folder gets its final mode and times also when the copy
    // stops inside it, so what was copied is as open as its source.
    if (!merge)
        FileCopier::copyFolderAttributes(st, target);
    // A move removes the source folder only when every child was moved.
    if (!all || !move)
        return all;
    return attempt(source, [&] { return ::rmdir(source.constData()) == 0 ? 0 : errno; });
}

void FileOpEngine::deleteTop(const QByteArray& path)
{
    struct stat st;
    if (!attempt(path, [&] { return lstatOf(path, &st) ? 0 : errno; }))
        return;
    setItem(path, {});
    bool permanent = !(m_flags & FOF_ALLOWUNDO);
    if (!permanent) {
        Trash::Outcome outcome = Trash::Outcome::Failed;
        const bool trashed = attempt(path, [&] {
            int error = 0;
            outcome = Trash::moveToTrash(path, &error);
            return outcome == Trash::Outcome::Failed ? error : 0;
        });
        if (!trashed)
            return;
        // Without a trash, nothing is removed for good unless the user agrees, even with
        // FOF_NOCONFIRMATION.
        if (outcome == Trash::Outcome::NoTrash) {
            // Nothing leaves for good without the user's word, whatever the flags say.
            if (!FileOpQuestions::confirmPermanentDelete(m_ask, path)) {
                m_aborted = true;
                return;
            }
            permanent = true;
        }
    }
    if (permanent) {
        QByteArray failed;
        const bool removed = attempt(path, [&] {
            failed.clear();
            const int error = TreeRemover::remove(path, &failed, [this] { return tick(0); });
            // ECANCELED after the user cancelled counts as done, so no error question appears; the
            // check below then stops without counting the item.
            return error == ECANCELED && m_cancelled ? 0 : error;
        });
        if (!removed || m_cancelled)
            return;
    }
    ++m_itemsDone;
    announce(S_ISDIR(st.st_mode) ? SHCNE_RMDIR : SHCNE_DELETE, path);
}

void FileOpEngine::renameTop(const QByteArray& source)
{
    // A target without a slash is a new name in the source's folder; source "/d/a" with target "b"
    // gives "/d/b".
    QByteArray target = absolute(m_request.target);
    if (!m_request.target.contains(QLatin1Char('/')))
        target = child(parentOf(source), EncodeFileName(m_request.target));
    struct stat st;
    if (!attempt(source, [&] { return lstatOf(source, &st) ? 0 : errno; }) || target == source)
        return;
    const bool renamed = attempt(source, [&] {
        // An existing target fails with EEXIST and is reported through attempt; EXDEV falls back
        // to a move by copy.
        if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
            return 0;
        if (errno == EXDEV)
            return transfer(source, target, true) ? 0 : (m_firstError ? m_firstError : EXDEV);
        return errno;
    });
    if (renamed && !m_cancelled)
        announce(S_ISDIR(st.st_mode) ? SHCNE_RENAMEFOLDER : SHCNE_RENAMEITEM, source, target);
}

// Returns true when action succeeds and loops on Retry. ECANCELED or a cancel ends the run. Skip
// records the first error, turning negative codes such as VerifyFailed into EIO.
bool FileOpEngine::attempt(const QByteArray& path, const std::function<int()>& action)
{
    while (!m_cancelled) {
        const int error = action();
        if (error == 0)
            return true;
        if (error == ECANCELED || m_cancelled) {
            m_cancelled = true;
            return false;
        }
        switch (FileOpQuestions::askError(m_ask, m_function, path, error)) {
        case FileOpQuestions::Retry:
            continue;
        case FileOpQuestions::Skip:
            if (!m_firstError)
                m_firstError = error < 0 ? EIO : error;
            return false;
        case FileOpQuestions::Cancel:
            m_cancelled = true;
            return false;
        }
    }
    return false;
}

bool FileOpEngine::tick(qint64 bytes)
{
    // m_bytesDone counts every chunk, including those of files not finished.
    m_bytesDone += bytes;
    if (m_counts && reportDue())
        m_link->progress(m_from, m_to, m_bytesDone, m_itemsDone);
    return going();
}

bool FileOpEngine::going()
{
    // Once seen, cancellation sticks even if the link later says otherwise.
    m_cancelled = m_cancelled || m_link->cancelled();
    return !m_cancelled;
}

// The first report goes at once, so a window that is told nothing else still sees the work start.
bool FileOpEngine::reportDue(bool force)
{
    // The first report goes at once; after that, at most one every ReportIntervalMs unless forced.
    if (!force && m_reported && m_sinceReport.elapsed() < ReportIntervalMs)
        return false;
    m_reported = true;
    m_sinceReport.restart();
    return true;
}

void FileOpEngine::setItem(const QByteArray& from, const QByteArray& to)
{
    // Names are tracked only when progress is reported.
    if (!m_counts)
        return;
    m_from = DecodeFileName(from);
    m_to = to.isEmpty() ? QString() : DecodeFileName(to);
}

void FileOpEngine::announce(quint32 event, const QByteArray& path1, const QByteArray& path2)
{
    m_link->announce(event, path1, path2);
}

// Counts before the work starts; a large or slow tree takes long, so the window keeps painting
// and Cancel ends the count (and the operation).
void FileOpEngine::scanTotals(const QList<QByteArray>& sources)
{
    const QString title = FileOpQuestions::verbOf(m_function) + QStringLiteral("...");
    qint64 bytes = 0;
    int items = 0;
    // Counts every item, folders included, but bytes only for non-folders. Items lstat cannot read
    // and folders that cannot be listed are ignored. Returns false only on cancel, which ends
    // every all_of.
    std::function<bool(const QByteArray&)> walk = [&](const QByteArray& path) {
        if (reportDue())
            m_link->counting(title, items, bytes);
        if (!going())
            return false;
        struct stat st;
        if (!lstatOf(path, &st))
            return true;
        ++items;
        if (!S_ISDIR(st.st_mode)) {
            bytes += st.st_size;
            return true;
        }
        int error = 0;
        const QList<QByteArray> names = childrenOf(path, &error);
        return std::all_of(names.begin(), names.end(), [&](const QByteArray& name) { return walk(child(path, name)); });
    };
    // start is called only after a complete count; a false answer cancels the run.
    if (std::all_of(sources.begin(), sources.end(), walk) && !m_link->start(title, bytes, items))
        m_cancelled = true;
}

} // namespace platform
