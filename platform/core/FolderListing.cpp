/*
 * Lists folders entry by entry with the POSIX directory calls and describes each entry with statx
 * relative to the open folder. Names are decoded byte-exactly through DecodeFileName, and paths
 * are encoded back through EncodeFileName. FolderReader owns the DIR handle and describes each
 * entry through LookAtEntry. ListFolder drives it to the end, and ReadFolderEntry looks at one
 * named entry. MatchesPattern applies find-first wildcards, comparing letters by case folding.
 */
#include "platform/core/FolderListing.h"

#include "platform/core/FileName.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// What is asked of each entry: everything a row shows, nothing more (no owner, no birth time).
constexpr unsigned EntryFields = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME;

// One look at the entry; a symbolic link gets a second one, at what it leads to. False when the
// entry could not be looked at (gone meanwhile, no right): the entry then has its name only.
bool lookAt(int folderFd, const char* name, FolderEntry& entry)
{
    // The entry is reset first, so one that cannot be looked at keeps only its name and no stale
    // fields.
    entry = {};
    entry.name = DecodeFileName(QByteArray::fromRawData(name, qsizetype(std::strlen(name))));
    struct statx own {};
    if (::statx(folderFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, EntryFields, &own) != 0)
        return false;
    struct statx target = own;
    const bool link = S_ISLNK(own.stx_mode);
    // A dangling link is not reachable, so its size is 0 and its own time is used.
    const bool reachable = !link || ::statx(folderFd, name, AT_NO_AUTOMOUNT, EntryFields, &target) == 0;
    entry.folder = !link && S_ISDIR(own.stx_mode);
    entry.linkedFolder = link && reachable && S_ISDIR(target.stx_mode);
    entry.size = reachable && !S_ISDIR(target.stx_mode) ? quint64(target.stx_size) : 0;
    entry.link = link;
    entry.ownSize = S_ISDIR(own.stx_mode) ? 0 : quint64(own.stx_size);
    entry.modified = reachable ? target.stx_mtime.tv_sec : own.stx_mtime.tv_sec;
    return true;
}

bool globMatches(QStringView name, QStringView pattern)
{
    // Iterative matching with one backtrack point: linear for patterns with many stars.
    qsizetype n = 0;
    qsizetype p = 0;
    qsizetype starAt = -1;
    qsizetype resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern.at(p) == u'*') {
            starAt = p++;
            resumeAt = n;
        } else if (p < pattern.size()
                   && (pattern.at(p) == u'?' || pattern.at(p).toCaseFolded() == name.at(n).toCaseFolded())) {
            ++p;
            ++n;
        } else if (starAt >= 0) {
            // On a mismatch after a star, the star swallows one more name character and matching
            // resumes after it. For "abc" against "*c", n moves 0, 1, 2 until "c" matches.
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest, so "ab" matches "ab**".
    while (p < pattern.size() && pattern.at(p) == u'*')
        ++p;
    return p == pattern.size();
}

} // namespace

FolderEntry LookAtEntry(int folderFd, const char* name)
{
    FolderEntry entry;
    lookAt(folderFd, name, entry);
    return entry;
}

FolderReader::FolderReader(const QString& folder)
{
    m_dir = ::opendir(EncodeFileName(folder).constData());
    if (!m_dir)
        m_error = errno;
}

FolderReader::~FolderReader()
{
    if (m_dir)
        ::closedir(m_dir);
}

bool FolderReader::next(FolderEntry& entry)
{
    if (!m_dir)
        return false;
    for (;;) {
        // readdir returns null both at the end and on failure; only errno, cleared here, tells the
        // two apart.
        errno = 0;
        const dirent* item = ::readdir(m_dir);
        if (!item) {
            m_error = errno;
            return false;
        }
        const char* name = item->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        // The descriptor of the open DIR lets statx resolve the name inside this folder without
        // building a path.
        entry = LookAtEntry(::dirfd(m_dir), name);
        return true;
    }
}

bool ListFolder(const QString& folder, const std::function<void(const FolderEntry&)>& visit)
{
    FolderReader reader(folder);
    if (!reader.isOpen())
        return false;
    FolderEntry entry;
    while (reader.next(entry))
        visit(entry);
    return true;
}

std::optional<FolderEntry> ReadFolderEntry(const QString& folder, const QString& name)
{
    const int fd = ::open(EncodeFileName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const QByteArray bytes = EncodeFileName(name);
    FolderEntry entry;
    const bool found = lookAt(fd, bytes.constData(), entry);
    ::close(fd);
    // Returns nothing both when the folder cannot be opened and when the entry cannot be looked
    // at.
    return found ? std::optional<FolderEntry>(entry) : std::nullopt;
}

bool MatchesPattern(const QString& name, const QString& pattern)
{
    if (pattern == u"*" || pattern == u"*.*")
        return true;
    if (globMatches(name, pattern))
        return true;
    // "READ*.*" fails on "README" for want of a dot. Since the name has none, "READ*" is tried and
    // matches.
    return pattern.endsWith(QLatin1String(".*")) && !name.contains(u'.')
           && globMatches(name, QStringView(pattern).chopped(2));
}

} // namespace platform
