#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <ctime>

namespace arckit {

// A file or folder to pack, found from the names of a packing command.
struct PackItem {
    QString path;        // on disk
    QByteArray member;   // name in the archive, "/" separators, folders end with "/"
    bool folder = false;
    qint64 size = 0;
    std::time_t mtime = 0;
    quint32 mode = 0;
};

// True when something is on disk at exactly this path. Names on disk may hold "\", "*" or "?":
// a packing name that exists as given is taken as it is, not as folders or a pattern.
bool existsAsGiven(const QString& path);

// The entries of a folder that a directory listing leaves out because their names are not in
// the system's encoding, as the paths their names decode to. Such a path cannot be read, so
// packing it fails the run instead of the entry being left out unseen.
QStringList unlistedEntries(const QString& folder);

// Expands packing names relative to a base folder: files as they are, folders with their
// content (everything below them when recursing), hidden files only when asked.
QList<PackItem> collectPackItems(const QString& base, const QStringList& names, bool recurse, bool hidden);

// The items in their order, each member name once: a name given (or reached) twice is packed once.
template <typename Item> QList<Item> uniqueMembers(const QList<Item>& items)
{
    QList<Item> unique;
    QSet<QByteArray> seen;
    for (const Item& item : items)
        if (!seen.contains(item.member)) {
            seen.insert(item.member);
            unique << item;
        }
    return unique;
}

// The items without the archive being written (nor another name of it): an archive never packs
// itself, and a move must not remove what it has just written.
QList<PackItem> withoutArchive(const QList<PackItem>& items, const QString& archive);

// After a move: once the archive is on disk, removes the packed files that are as they were when
// packed, then the folders left empty, deepest first. False, removing nothing, when the archive
// cannot be flushed to disk.
bool removePackedSources(const QString& archive, const QList<PackItem>& items);

} // namespace arckit
