/*
 * Turns the names of a packing command into PackItems and cleans up after a move.
 * collectPackItems() resolves each name against the base folder and drops names that climb out of
 * it. It walks folders through walk(), which lists each folder before its content and adds entries
 * whose names a listing cannot show; uniqueMembers() then drops repeated member names.
 * withoutArchive() removes the archive by device and inode. removePackedSources() syncs the
 * archive and its folder before deleting the unchanged sources, relying on folders preceding their
 * content to remove them deepest first.
 */
#include "platform/archivers/kit/PackList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace arckit {
namespace {

// The member is the path with the base cut off and leading slashes removed: base "/data/", path
// "/data/docs/a.txt" gives "docs/a.txt"; a folder's member gets a trailing "/".
PackItem itemFor(const QFileInfo& info, const QString& base)
{
    PackItem item;
    item.path = info.filePath();
    item.folder = info.isDir() && !info.isSymLink();
    item.size = item.folder ? 0 : info.size();
    item.mtime = info.lastModified().toSecsSinceEpoch();
    item.mode = quint32(info.permissions());
    QString member = info.filePath().mid(base.size());
    while (member.startsWith(QLatin1Char('/')))
        member.remove(0, 1);
    item.member = member.toUtf8() + (item.folder ? "/" : "");
    return item;
}

void walk(const QString& folder, const QString& base, bool recurse, bool hidden, QList<PackItem>& out)
{
    // Entries come in name order, so items follow that order within each folder.
    QDir::Filters filters = QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot;
    if (hidden)
        filters |= QDir::Hidden | QDir::System;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(filters, QDir::Name)) {
        if (!hidden && entry.fileName().startsWith(QLatin1Char('.')))
            continue;
        // A link to a folder is neither descended into nor packed, while a link to a file is
        // packed as a file; without recursion a subfolder is left out, its own entry included.
        if (entry.isDir() && !entry.isSymLink()) {
            if (!recurse)
                continue;
            // The folder comes before its content, which removePackedSources() relies on to remove
            // folders deepest first.
            out << itemFor(entry, base);
            walk(entry.filePath(), base, recurse, hidden, out);
        } else if (entry.isFile()) {
            out << itemFor(entry, base);
        }
    }
    // Hidden ones among them follow the same rule as listed entries.
    for (const QString& lost : unlistedEntries(folder))
        if (hidden || !QFileInfo(lost).fileName().startsWith(QLatin1Char('.')))
            out << itemFor(QFileInfo(lost), base);
}

// Device and inode identify a file whatever path or hard link names it.
std::optional<std::pair<dev_t, ino_t>> fileId(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return std::pair {st.st_dev, st.st_ino};
}

bool syncToDisk(const QString& path, int flags)
{
    // A folder is opened with O_DIRECTORY; syncing it makes the archive's directory entry durable.
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// A file changed since it was packed may hold what the archive does not.
bool unchangedSincePacked(const PackItem& item)
{
    const QFileInfo now(item.path);
    // Times are compared in whole seconds, as they were recorded.
    return now.size() == item.size && now.lastModified().toSecsSinceEpoch() == item.mtime;
}

} // namespace

QStringList unlistedEntries(const QString& folder)
{
    QStringList lost;
    const QByteArray raw = QFile::encodeName(folder);
    DIR* dir = ::opendir(raw.constData());
    // A folder that cannot be opened gives an empty list.
    while (const dirent* entry = dir ? ::readdir(dir) : nullptr) {
        const QByteArray name(entry->d_name);
        // A name whose decoding does not encode back to the same bytes is one a listing cannot
        // show; its path is the decoding of folder and name together.
        if (QFile::encodeName(QFile::decodeName(name)) != name)
            lost << QFile::decodeName(raw + '/' + name);
    }
    if (dir)
        ::closedir(dir);
    return lost;
}

bool existsAsGiven(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QList<PackItem> collectPackItems(const QString& baseFolder, const QStringList& names, bool recurse, bool hidden)
{
    QString base = baseFolder;
    // Backslashes become separators only when the path as given does not exist.
    if (!existsAsGiven(base))
        base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    QList<PackItem> found;
    for (QString name : names) {
        if (!existsAsGiven(base + name))
            name.replace(QLatin1Char('\\'), QLatin1Char('/'));
        while (name.endsWith(QLatin1Char('/')))
            name.chop(1);
        if (name.endsWith(QLatin1String("/*.*")))
            name.chop(4);
        const QFileInfo info(base + name);
        // Names climbing out of the base folder are not packed.
        if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.split(QLatin1Char('/')).contains(QStringLiteral("..")))
            continue;
        if (info.isDir() && !info.isSymLink()) {
            found << itemFor(info, base);
            walk(info.filePath(), base, recurse, hidden, found);
        } else if (info.isFile()) {
            found << itemFor(info, base);
        }
    }
    // A name given twice, or reached through two names, keeps its first item.
    return uniqueMembers(found);
}

QList<PackItem> withoutArchive(const QList<PackItem>& items, const QString& archive)
{
    const auto archiveId = fileId(archive);
    // An archive not yet on disk can match nothing.
    if (!archiveId)
        return items;
    // Folders are kept; an item whose file cannot be stat'ed has no id equal to the archive's and
    // is kept.
    QList<PackItem> kept;
    for (const PackItem& item : items)
        if (item.folder || fileId(item.path) != archiveId)
            kept << item;
    return kept;
}

bool removePackedSources(const QString& archive, const QList<PackItem>& items)
{
    // The sources may go only once the archive that holds them would survive a crash.
    if (!syncToDisk(archive, O_RDONLY) || !syncToDisk(QFileInfo(archive).absolutePath(), O_RDONLY | O_DIRECTORY))
        return false;
    // A file changed since it was packed stays in place.
    for (const PackItem& item : items)
        if (!item.folder && unchangedSincePacked(item))
            QFile::remove(item.path);
    // In reverse, each folder comes after its content; rmdir fails on a folder still holding
    // something, so folders with files left in them stay.
    for (auto it = items.crbegin(); it != items.crend(); ++it)
        if (it->folder)
            QDir().rmdir(it->path);
    // Failures to remove are not reported: true only means the archive was synced.
    return true;
}

} // namespace arckit
