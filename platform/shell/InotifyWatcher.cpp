#include "platform/shell/InotifyWatcher.h"

#include "platform/core/FileName.h"
#include "platform/core/MountTable.h"
#include "platform/core/OffThread.h"
#include "platform/shell/ShellTypes.h"

#include <QSet>
#include <QSocketNotifier>

#include <cerrno>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr uint32_t Mask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_CLOSE_WRITE
    | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

struct Pending {
    uint32_t cookie;
    QByteArray path;
    bool folder;
};

} // namespace

InotifyWatcher::InotifyWatcher(Sink sink) : m_sink(std::move(sink))
{
    m_poll.setInterval(PollInterval);
    connect(&m_poll, &QTimer::timeout, this, &InotifyWatcher::pollStamps);
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd < 0)
        return;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &InotifyWatcher::readEvents);
}

InotifyWatcher::~InotifyWatcher()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void InotifyWatcher::watch(const QByteArray& path)
{
    if (path.isEmpty())
        return;
    if (m_counts[path]++ > 0)
        return;
    m_poll.start();
    if (MayHang(DecodeFileName(path))) {
        m_remote.insert(path);
        pollRemote();
        return;
    }
    m_stamps.insert(path, stampOf(path));
    if (m_fd < 0)
        return;
    const int wd = ::inotify_add_watch(m_fd, path.constData(), Mask);
    if (wd < 0)
        return;
    m_byPath.insert(path, wd);
    m_byWatch.insert(wd, path);
}

void InotifyWatcher::unwatch(const QByteArray& path)
{
    auto count = m_counts.find(path);
    if (count == m_counts.end() || --*count > 0)
        return;
    m_counts.erase(count);
    m_stamps.remove(path);
    m_remote.remove(path);
    if (m_counts.isEmpty())
        m_poll.stop();
    const int wd = m_byPath.take(path);
    if (wd <= 0)
        return;
    // Another watched path may share the descriptor (a link to the same folder).
    const QByteArray other = m_byPath.key(wd);
    if (!other.isEmpty()) {
        m_byWatch.insert(wd, other);
        return;
    }
    m_byWatch.remove(wd);
    ::inotify_rm_watch(m_fd, wd);
}

InotifyWatcher::Stamp InotifyWatcher::stampOf(const QByteArray& path)
{
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return {};
    return {qint64(st.st_ino), st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec,
            st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec};
}

void InotifyWatcher::pollStamps()
{
    if (m_fd >= 0)
        readEvents();   // what inotify already queued counts as heard
    const QList<QByteArray> local = m_stamps.keys();
    for (const QByteArray& path : local) {
        if (!m_remote.contains(path))
            compareStamp(path, stampOf(path));
    }
    m_heard.clear();
    pollRemote();
}

void InotifyWatcher::compareStamp(const QByteArray& path, const Stamp& now)
{
    auto it = m_stamps.find(path);
    if (it == m_stamps.end()) {
        m_stamps.insert(path, now);   // the first look at a remote folder
        return;
    }
    if (now == it.value())
        return;
    const bool gone = now.inode < 0;
    it.value() = now;
    if (!m_heard.contains(path))
        m_sink(gone ? SHCNE_RMDIR : SHCNE_UPDATEDIR, path, {});
}

// One look at the remote folders at a time: a share that does not answer is not asked again
// before it has.
void InotifyWatcher::pollRemote()
{
    if (m_remotePolling || m_remote.isEmpty())
        return;
    m_remotePolling = true;
    using Stamps = QList<QPair<QByteArray, Stamp>>;
    const QList<QByteArray> paths(m_remote.cbegin(), m_remote.cend());
    RunOffThread<Stamps>(this, [paths] {
        Stamps stamps;
        for (const QByteArray& path : paths)
            stamps.append({path, stampOf(path)});
        return stamps;
    }, [this](Stamps stamps) {
        m_remotePolling = false;
        for (const auto& [path, stamp] : std::as_const(stamps)) {
            if (m_remote.contains(path))
                compareStamp(path, stamp);
        }
    });
}

// The kernel's queue ran over and dropped what came after: any watched folder may have changed.
void InotifyWatcher::reportAllChanged()
{
    const QList<QByteArray> folders = m_counts.keys();
    for (const QByteArray& folder : folders)
        m_sink(SHCNE_UPDATEDIR, folder, {});
}

void InotifyWatcher::readEvents()
{
    alignas(inotify_event) char buffer[64 * 1024];
    QList<Pending> movedFrom;
    // A file just made (or already told of as changed) in this batch is read afresh by whoever
    // hears of it: its further attribute and write notices add nothing. A copy of many files
    // would otherwise tell of each file four or five times.
    QSet<QByteArray> told;
    while (true) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + e->len);
            if (e->mask & IN_Q_OVERFLOW) {
                reportAllChanged();
                continue;
            }
            const QByteArray folder = m_byWatch.value(e->wd);
            if (folder.isEmpty())
                continue;
            if (e->mask & IN_IGNORED)
                continue;
            m_heard.insert(folder);
            const QByteArray path = e->len ? (folder == "/" ? QByteArray() : folder) + '/' + QByteArray(e->name) : folder;
            const bool isDir = e->mask & IN_ISDIR;
            if (e->mask & IN_MOVED_FROM) {
                movedFrom.append({e->cookie, path, isDir});
                told.remove(path);
            } else if (e->mask & IN_MOVED_TO) {
                const auto from = std::find_if(movedFrom.begin(), movedFrom.end(), [&](const Pending& p) { return p.cookie == e->cookie; });
                if (from != movedFrom.end()) {
                    m_sink(isDir ? SHCNE_RENAMEFOLDER : SHCNE_RENAMEITEM, from->path, path);
                    movedFrom.erase(from);
                } else {
                    m_sink(isDir ? SHCNE_MKDIR : SHCNE_CREATE, path, {});
                }
                told.insert(path);
            } else if (e->mask & IN_CREATE) {
                m_sink(isDir ? SHCNE_MKDIR : SHCNE_CREATE, path, {});
                told.insert(path);
            } else if (e->mask & IN_DELETE) {
                m_sink(isDir ? SHCNE_RMDIR : SHCNE_DELETE, path, {});
                told.remove(path);
            } else if (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
                m_sink(SHCNE_RMDIR, folder, {});
            } else if ((e->mask & (IN_ATTRIB | IN_CLOSE_WRITE)) && !told.contains(path)) {
                m_sink(e->mask & IN_ATTRIB ? SHCNE_ATTRIBUTES : SHCNE_UPDATEITEM, path, {});
                told.insert(path);
            }
        }
    }
    // A move out of every watched folder is a removal as far as the views can tell.
    for (const Pending& p : movedFrom)
        m_sink(p.folder ? SHCNE_RMDIR : SHCNE_DELETE, p.path, {});
}

} // namespace platform
