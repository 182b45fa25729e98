/*
 * Works out the type name and system image index of shell items and paths. describe and
 * describePath lead to infoOfList, which handles the virtual items by their kind and passes file
 * system items to infoOfPath. infoOfPath stats the path: folders get a folder icon, and a file is
 * typed first by its name and then, if it has no extension and the name says nothing, by its mode
 * or its content. Name lookups go through a per-extension cache guarded by a mutex, and the
 * special-folder table is rebuilt only when HOME or XDG_CONFIG_HOME changes, so both can be called
 * from several threads.
 */
#include "platform/shell/FileTypes.h"

#include "platform/shell/DesktopEntry.h"
#include "platform/shell/VolumeTable.h"
#include "platform/core/FileName.h"
#include "platform/shell/ShellNamespace.h"
#include "platform/shell/SystemImageIndex.h"
#include "platform/shell/Trash.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMimeDatabase>
#include <QMutex>
#include <QStandardPaths>

#include <algorithm>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

using TypeInfo = FileTypes::Description;

QString capitalised(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// A dot at index 0 does not count, so ".bashrc" has no suffix; "photo.JPG" gives "JPG", and "a."
// gives "".
QString suffixOf(const QString& fileName)
{
    const int dot = int(fileName.lastIndexOf(QLatin1Char('.')));
    return dot > 0 ? fileName.mid(dot + 1) : QString();
}

// The default or an invalid type falls back to the name's last extension: "a.xyz" gives "XYZ File"
// and "notes" gives "File", both with the unknown-file icon.
TypeInfo infoOfMime(const QMimeType& mime, const QString& fileName)
{
    if (!mime.isValid() || mime.isDefault()) {
        const QString suffix = suffixOf(fileName);
        return {suffix.isEmpty() ? QStringLiteral("File") : suffix.toUpper() + QStringLiteral(" File"),
                SystemImageIndex::UnknownFile};
    }
    return {capitalised(mime.comment()), SystemImageIndex::indexOf(mime.iconName(), mime.genericIconName())};
}

// A name without an extension can only match the few globs without a dot ("makefile", "README*").
// Qt compiles a regular expression for such globs at every call, so they are tried here first and
// the database is asked only when one of them matches (case folded: never misses a match). The
// globs come from the shared MIME database's globs2 files ("weight:type:glob[:flags]").
bool mayMatchAGlob(const QString& fileName)
{
    // Built once on first use from every globs2 file found; lines starting with '#', lines with
    // fewer than three fields and globs containing a dot are skipped.
    static const QList<QByteArray> globs = [] {
        QList<QByteArray> found;
        for (const QString& file : QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("mime/globs2"))) {
            QFile globs2(file);
            if (!globs2.open(QIODevice::ReadOnly))
                continue;
            while (!globs2.atEnd()) {
                const QList<QByteArray> fields = globs2.readLine().trimmed().split(':');
                if (fields.size() >= 3 && !fields[0].startsWith('#') && !fields[2].contains('.'))
                    found.append(fields[2]);
            }
        }
        return found;
    }();
    const QByteArray name = fileName.toUtf8();
    // Case folding makes this a superset of the database's own matching, so a false result safely
    // skips the database.
    return std::any_of(globs.begin(), globs.end(),
                       [&](const QByteArray& glob) { return ::fnmatch(glob.constData(), name.constData(), FNM_CASEFOLD) == 0; });
}

// Type by the file name alone, cached by extension: a folder of 100,000 files has few of them.
TypeInfo infoByName(const QString& fileName)
{
    static QMutex lock;
    static QHash<QString, TypeInfo> bySuffix;
    // Keyed by everything after the first dot: "x.fb2.zip" and "y.zip" are of different types.
    const int dot = int(fileName.indexOf(QLatin1Char('.'), 1));
    // Searching from index 1 keeps a leading dot out of the key: ".profile" has an empty key, and
    // "x.Tar.GZ" has the key "tar.gz".
    const QString key = dot > 0 ? fileName.mid(dot + 1).toLower() : QString();
    {
        QMutexLocker hold(&lock);
        const auto found = bySuffix.constFind(key);
        // Entries under the empty key are never answered from the cache; an unknown type is stored
        // without a name, and the name is rebuilt here from this file's own last extension.
        if (found != bySuffix.constEnd() && !key.isEmpty())
            return {found->name.isEmpty() ? suffixOf(fileName).toUpper() + QStringLiteral(" File") : found->name, found->icon};
    }
    // With no extension and no dotless glob that could match, the database cannot give a type, so
    // it is not asked.
    if (key.isEmpty() && !mayMatchAGlob(fileName))
        return infoOfMime(QMimeType(), fileName);
    static QMimeDatabase db;
    const QMimeType mime = db.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    TypeInfo info = infoOfMime(mime, fileName);
    QMutexLocker hold(&lock);
    // The lock is taken again only to store; two threads may both look up the same new key, and
    // the later insert just overwrites the earlier one with the same result.
    bySuffix.insert(key, mime.isDefault() ? TypeInfo{QString(), info.icon} : info);
    return info;
}

// MatchDefault lets the database read the file's content as well as its name.
TypeInfo infoByContent(const QByteArray& path)
{
    static QMimeDatabase db;
    const QString name = DecodeFileName(path);
    return infoOfMime(db.mimeTypeForFile(name, QMimeDatabase::MatchDefault), name);
}

// The user's own folders with icons of their own. Looking them up reads the XDG user-dirs file, too
// slow for every folder of a listing, so the table is kept until the home or config folder moves.
QHash<QByteArray, int> specialFolderIcons()
{
    static QMutex lock;
    static QByteArray keptFor;
    static QHash<QByteArray, int> table;
    // The cache key joins the two variables with a newline, so a change to either one rebuilds the
    // table.
    const QByteArray environment = qgetenv("HOME") + '\n' + qgetenv("XDG_CONFIG_HOME");
    QMutexLocker hold(&lock);
    // The table is returned as a copy taken under the lock, so callers never share it with a
    // rebuild.
    if (keptFor == environment && !table.isEmpty())
        return table;
    const struct { QStandardPaths::StandardLocation where; const char* icon; } special[] = {
        {QStandardPaths::DesktopLocation, "user-desktop"}, {QStandardPaths::DocumentsLocation, "folder-documents"},
        {QStandardPaths::DownloadLocation, "folder-download"}, {QStandardPaths::MusicLocation, "folder-music"},
        {QStandardPaths::PicturesLocation, "folder-pictures"}, {QStandardPaths::MoviesLocation, "folder-videos"},
    };
    table.clear();
    for (const auto& s : special)
        table.insert(EncodeFileName(QStandardPaths::writableLocation(s.where)),
                     SystemImageIndex::indexOf(QString::fromLatin1(s.icon), QStringLiteral("folder")));
    table.insert(EncodeFileName(QDir::homePath()), SystemImageIndex::Home);   // home wins over a folder set to it
    keptFor = environment;
    return table;
}

// Only an exact byte match picks a special icon; every other folder gets the plain closed or open
// folder.
int folderIcon(const QByteArray& path, bool open)
{
    return specialFolderIcons().value(path, open ? SystemImageIndex::FolderOpen : SystemImageIndex::Folder);
}

TypeInfo infoOfPath(const QByteArray& path, bool extensionOnly, bool open)
{
    struct stat st;
    // stat follows symbolic links, so a link to a folder is described as a folder; if stat fails,
    // only the name is used.
    if (!extensionOnly && ::stat(path.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return {FileTypes::folderTypeName(), folderIcon(path, open)};
        const QString name = DecodeFileName(path.mid(path.lastIndexOf('/') + 1));
        TypeInfo info = infoByName(name);
        // Content and mode are consulted only when the name gave nothing and has no extension:
        // "data.xyz" stays "XYZ File" without being read.
        if (info.icon == SystemImageIndex::UnknownFile && suffixOf(name).isEmpty()) {
            // Any file without an extension whose owner execute bit is set is shown as a program.
            if (st.st_mode & S_IXUSR)
                return {QStringLiteral("Program"), SystemImageIndex::Application};
            // An empty file is not sniffed and keeps the plain "File" description.
            if (st.st_size > 0)
                info = infoByContent(path);
        }
        return info;
    }
    return infoByName(DecodeFileName(path.mid(path.lastIndexOf('/') + 1)));
}

int volumeIcon(const QByteArray& mountPoint)
{
    // The first volume whose mount point matches decides; network is checked before optical, and
    // optical before removable.
    for (const Volume& v : VolumeTable::read()) {
        if (v.mountPoint != mountPoint)
            continue;
        if (v.network)
            return SystemImageIndex::NetworkDrive;
        if (v.optical)
            return SystemImageIndex::Optical;
        return v.removable ? SystemImageIndex::Removable : SystemImageIndex::HardDisk;
    }
    // A mount point missing from the table is shown as a hard disk.
    return SystemImageIndex::HardDisk;
}

TypeInfo infoOfList(const ItemIdList& list, bool open)
{
    if (list.isDesktop())
        return {QStringLiteral("System Folder"), SystemImageIndex::Desktop};
    const ItemIdList::Item item = list.last();
    switch (item.kind) {
    case ItemKind::Home: return {FileTypes::folderTypeName(), SystemImageIndex::Home};
    case ItemKind::Computer: return {QStringLiteral("System Folder"), SystemImageIndex::Computer};
    case ItemKind::Network: return {QStringLiteral("System Folder"), SystemImageIndex::EntireNetwork};
    case ItemKind::Trash:
        return {QStringLiteral("System Folder"), Trash::isEmpty() ? SystemImageIndex::TrashEmpty : SystemImageIndex::TrashFull};
    case ItemKind::ControlPanel: return {QStringLiteral("System Folder"), SystemImageIndex::ControlPanel};
    case ItemKind::Volume:
        // Only the root mount is called "Local Disk"; every other volume is called "Volume".
        return {item.data == "/" ? QStringLiteral("Local Disk") : QStringLiteral("Volume"), volumeIcon(item.data)};
    case ItemKind::PanelEntry: {
        const DesktopEntry entry = DesktopEntry::read(item.data);
        return {QStringLiteral("Settings"), SystemImageIndex::indexOf(entry.icon, QStringLiteral("preferences-system"))};
    }
    case ItemKind::TrashEntry: {
        // A trashed folder keeps its folder description; a trashed file is typed by the name of
        // its original path instead of the name inside the trash.
        TypeInfo info = infoOfPath(item.data, false, false);
        const QByteArray original = Trash::entryFor(item.data).originalPath;
        if (info.name != FileTypes::folderTypeName())
            info = infoByName(DecodeFileName(original.mid(original.lastIndexOf('/') + 1)));
        return info;
    }
    case ItemKind::SearchResults:
        return {QStringLiteral("Search Results"), SystemImageIndex::indexOf(QStringLiteral("folder-saved-search"), QStringLiteral("folder"))};
    case ItemKind::Entry:
    case ItemKind::ResultEntry: break;
    }
    // Entry and ResultEntry items, and any kind not listed above, are described by the file system
    // path the whole list resolves to.
    return infoOfPath(ShellNamespace::pathBytes(list), false, open);
}

} // namespace

QString FileTypes::folderTypeName()
{
    return QStringLiteral("File folder");
}

// A null list gives an empty name with the unknown-file icon, without any lookup.
FileTypes::Description FileTypes::describe(const ItemIdList& list, bool open)
{
    return list.isNull() ? Description{QString(), SystemImageIndex::UnknownFile} : infoOfList(list, open);
}

FileTypes::Description FileTypes::describePath(const QString& path, bool extensionOnly, bool open)
{
    return path.isEmpty() ? Description{QString(), SystemImageIndex::UnknownFile}
                          : infoOfPath(EncodeFileName(path), extensionOnly, open);
}

QString FileTypes::typeName(const ItemIdList& list)
{
    return describe(list).name;
}

QString FileTypes::typeNameOfPath(const QString& path, bool extensionOnly)
{
    return describePath(path, extensionOnly).name;
}

int FileTypes::iconIndex(const ItemIdList& list, bool open)
{
    return describe(list, open).icon;
}

// Unlike describePath, an empty path is not treated specially here; it goes straight to
// infoOfPath.
int FileTypes::iconIndexOfPath(const QString& path, bool extensionOnly, bool open)
{
    return infoOfPath(EncodeFileName(path), extensionOnly, open).icon;
}

} // namespace platform
