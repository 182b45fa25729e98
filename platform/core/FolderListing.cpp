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

FolderEntry entryOf(int folderFd, const char* name)
{
    FolderEntry entry;
    entry.name = DecodeFileName(QByteArray::fromRawData(name, qsizetype(std::strlen(name))));
    struct stat own {};
    if (::fstatat(folderFd, name, &own, AT_SYMLINK_NOFOLLOW) != 0)
        return entry;
    struct stat target = own;
    const bool link = S_ISLNK(own.st_mode);
    const bool reachable = !link || ::fstatat(folderFd, name, &target, 0) == 0;
    entry.folder = !link && S_ISDIR(own.st_mode);
    entry.linkedFolder = link && reachable && S_ISDIR(target.st_mode);
    entry.size = reachable && !S_ISDIR(target.st_mode) ? quint64(target.st_size) : 0;
    entry.link = link;
    entry.ownSize = S_ISDIR(own.st_mode) ? 0 : quint64(own.st_size);
    entry.modified = reachable ? target.st_mtim.tv_sec : own.st_mtim.tv_sec;
    return entry;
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
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern.at(p) == u'*')
        ++p;
    return p == pattern.size();
}

} // namespace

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
        errno = 0;
        const dirent* item = ::readdir(m_dir);
        if (!item) {
            m_error = errno;
            return false;
        }
        const char* name = item->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        entry = entryOf(::dirfd(m_dir), name);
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
    struct stat own {};
    std::optional<FolderEntry> entry;
    if (::fstatat(fd, bytes.constData(), &own, AT_SYMLINK_NOFOLLOW) == 0)
        entry = entryOf(fd, bytes.constData());
    ::close(fd);
    return entry;
}

bool MatchesPattern(const QString& name, const QString& pattern)
{
    if (pattern == u"*" || pattern == u"*.*")
        return true;
    if (globMatches(name, pattern))
        return true;
    return pattern.endsWith(QLatin1String(".*")) && !name.contains(u'.')
           && globMatches(name, QStringView(pattern).chopped(2));
}

} // namespace platform
