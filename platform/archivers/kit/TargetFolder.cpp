/*
 * Keeps a target folder open by descriptor and resolves paths below it one name at a time, so
 * writes land under that folder and not through links met on the way. parentOf walks a relative
 * path's folders and can create them, linkStaysInside replays a link's text against the links
 * already present, and linkText reads those links. All three work relative to the descriptor that
 * open() sets, so open must succeed before any of them is called.
 */
#include "platform/archivers/kit/TargetFolder.h"

#include <QList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace arckit {
namespace {

// An lstat relative to a folder descriptor: true only when the name exists and is itself a link,
// and false when it is missing.
bool isLinkAt(int folder, const QByteArray& name)
{
    struct stat info {};
    return ::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

// Backslashes count as separators too, so "a\..\.." is walked like "a/../..".
QList<QByteArray> namesOf(QByteArray path)
{
    path.replace('\\', '/');
    return path.split('/');
}

} // namespace

bool TargetFolder::open(const QByteArray& path)
{
    m_fd.reset(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return m_fd.valid();
}

TargetFolder::Parent TargetFolder::parentOf(const QByteArray& relative, bool create) const
{
    Parent parent;
    // The last name is the leaf and is never opened: "a/b/name" walks a, then b.
    QList<QByteArray> names = relative.split('/');
    parent.leaf = names.takeLast();
    // Works on a duplicate so that moving the walk's descriptor into the result never gives away
    // m_fd.
    UniqueFd current(::fcntl(m_fd.get(), F_DUPFD_CLOEXEC, 0));
    for (const QByteArray& name : names) {
        // A folder that already exists is fine; the open below still decides whether it is a real
        // folder.
        if (create && ::mkdirat(current.get(), name.constData(), 0755) != 0 && errno != EEXIST)
            return parent;
        // O_NOFOLLOW makes a link on the way fail the open instead of being followed.
        UniqueFd next(::openat(current.get(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid()) {
            // Records whether the failure came from a link, so a caller can tell a planted link
            // from a missing folder.
            parent.viaLink = isLinkAt(current.get(), name);
            return parent;
        }
        current = std::move(next);
    }
    parent.fd = std::move(current);
    return parent;
}

// Walks the link's text as the kernel would, from the link's own folder: ".." above the folder,
// an absolute link met on the way or too many hops, and it leads out.
bool TargetFolder::linkStaysInside(const QByteArray& relative, const QByteArray& text) const
{
    if (text.isEmpty() || text.startsWith('/') || text.startsWith('\\'))
        return false;
    // at holds the names of the folder the walk stands in, starting at the link's own folder.
    QList<QByteArray> at = relative.split('/');
    at.removeLast();
    QList<QByteArray> pending = namesOf(text);
    int hops = 0;
    while (!pending.isEmpty()) {
        const QByteArray name = pending.takeFirst();
        if (name.isEmpty() || name == ".")
            continue;
        if (name == "..") {
            if (at.isEmpty())
                return false;
            at.removeLast();
            continue;
        }
        const QByteArray path = (at + QList<QByteArray> {name}).join('/');
        if (!isLinkAt(m_fd.get(), path)) {
            at << name;
            continue;
        }
        const QByteArray next = linkText(path);
        if (++hops > maxLinkHops || next.isEmpty() || next.startsWith('/') || next.startsWith('\\'))
            return false;
        // The link's names are walked before the remaining ones, so the resolution continues from
        // where the link points.
        pending = namesOf(next) + pending;
    }
    return true;
}

QByteArray TargetFolder::linkText(const QByteArray& relative) const
{
    // Link text longer than the buffer comes back cut to 4096 bytes.
    QByteArray text(4096, '\0');
    const ssize_t n = ::readlinkat(m_fd.get(), relative.constData(), text.data(), std::size_t(text.size()));
    return n > 0 ? text.left(n) : QByteArray();
}

} // namespace arckit
