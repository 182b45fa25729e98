/*
 * Maps a virtual namespace of the desktop, Home, Computer, Network, Trash, Control Panel and
 * search result lists onto item id lists and the file system. listForPath and parse turn paths and
 * parsing names into lists made of a Computer or Network root, a Volume item for the mount point
 * and one Entry per name below it. pathBytes walks a list back to a path. displayName, attributes
 * and enumerate handle virtual kinds through small switch tables and file-system items through
 * stat and readdir. The volume table is read again on each call that needs it. Sorting works out
 * each child's display name once, then orders by kind rank and then by name.
 */
#include "platform/shell/ShellNamespace.h"

#include "platform/shell/DesktopEntry.h"
#include "platform/shell/SearchResultFolders.h"
#include "platform/shell/VolumeTable.h"
#include "platform/core/FileName.h"
#include "platform/core/MountTable.h"
#include "platform/shell/ShellTypes.h"
#include "platform/shell/Trash.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

const QString ShellNamespace::ComputerParsingName = QStringLiteral("::{20D04FE0-3AEA-1069-A2D8-08002B30309D}");
const QString ShellNamespace::NetworkParsingName = QStringLiteral("::{208D2C60-3AEA-1069-A2D7-08002B30309D}");
const QString ShellNamespace::TrashParsingName = QStringLiteral("::{645FF040-5081-101B-9F08-00AA002F954E}");
const QString ShellNamespace::ControlPanelParsingName = QStringLiteral("::{21EC2020-3AEA-1069-A2DD-08002B30309D}");

namespace {

QByteArray folderOf(QStandardPaths::StandardLocation location)
{
    // Converted to raw file-name bytes, which is how every path in this file is held.
    return EncodeFileName(QStandardPaths::writableLocation(location));
}

// A duopane folder under the user's data folder, made when first asked for.
QByteArray dataFolder(const char* name)
{
    const QByteArray path = folderOf(QStandardPaths::GenericDataLocation) + "/duopane/" + name;
    // Called on every request and ignores failure; the path is returned even if the folder could
    // not be made.
    QDir().mkpath(DecodeFileName(path));
    return path;
}

ItemIdList rootItem(ItemKind kind)
{
    return ItemIdList::fromItem(kind, {});
}

// Resolves "." and ".." in the text only, without following links; ".." at the root is dropped.
// Example: "/a/./b/../c//" becomes "/a/c", and "" becomes "/".
QByteArray normalised(const QByteArray& path)
{
    QByteArrayList parts;
    for (const QByteArray& part : path.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..") {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(part);
    }
    return '/' + parts.join('/');
}

bool exists(const QByteArray& path)
{
    struct stat st;
    // lstat, so a dangling symbolic link still counts as existing.
    return ::lstat(path.constData(), &st) == 0;
}

bool isFolderPath(const QByteArray& path)
{
    struct stat st;
    // stat follows links, so a link to a folder counts as a folder.
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

QString volumeName(const Volume& v)
{
    if (v.mountPoint == "/")
        return QStringLiteral("File System (/)");
    const QString mount = DecodeFileName(v.mountPoint);
    // Example: "/media/usb" with no label gives "usb (/media/usb)".
    const QString label = v.label.isEmpty() ? mount.section(QLatin1Char('/'), -1) : v.label;
    return QStringLiteral("%1 (%2)").arg(label, mount);
}

Volume volumeAt(const QByteArray& mountPoint)
{
    for (const Volume& v : VolumeTable::read())
        if (v.mountPoint == mountPoint)
            return v;
    // A mount point missing from the table gives a Volume with only its mount point set.
    Volume v;
    v.mountPoint = mountPoint;
    return v;
}

QString entryName(const ItemIdList::Item& item)
{
    if (item.kind == ItemKind::TrashEntry) {
        const QByteArray original = Trash::entryFor(item.data).originalPath;
        // A trash entry is shown by the last name of its original path, not by its name inside the
        // trash.
        return DecodeFileName(original.mid(original.lastIndexOf('/') + 1));
    }
    if (item.kind == ItemKind::PanelEntry)
        return DesktopEntry::read(item.data).name;
    return DecodeFileName(item.data);
}

QString virtualName(ItemKind kind)
{
    switch (kind) {
    case ItemKind::Home: return QStringLiteral("Home");
    case ItemKind::Computer: return QStringLiteral("Computer");
    case ItemKind::Network: return QStringLiteral("Network");
    case ItemKind::Trash: return QStringLiteral("Trash");
    case ItemKind::ControlPanel: return QStringLiteral("Control Panel");
    // An empty name marks a kind as not virtual, and enumerate relies on this.
    default: return {};
    }
}

QString virtualParsingName(ItemKind kind)
{
    switch (kind) {
    case ItemKind::Computer: return ShellNamespace::ComputerParsingName;
    case ItemKind::Network: return ShellNamespace::NetworkParsingName;
    case ItemKind::Trash: return ShellNamespace::TrashParsingName;
    case ItemKind::ControlPanel: return ShellNamespace::ControlPanelParsingName;
    // Home has no parsing name, so displayName falls back to its path.
    default: return {};
    }
}

// Lists a file-system folder; folders and other entries as the flags ask.
QList<ItemIdList> listFolder(const QByteArray& path, quint32 flags, bool* ok)
{
    QList<ItemIdList> result;
    DIR* dir = ::opendir(path.constData());
    if (!dir) {
        *ok = false;
        return result;
    }
    const bool hidden = flags & SHCONTF_INCLUDEHIDDEN;
    const bool folders = flags & SHCONTF_FOLDERS;
    const bool others = flags & SHCONTF_NONFOLDERS;
    while (dirent* e = ::readdir(dir)) {
        const char* name = e->d_name;
        // Skips "." and ".." always, and other dot names unless INCLUDEHIDDEN is set.
        if (name[0] == '.' && (!hidden || name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        bool folder = e->d_type == DT_DIR;
        // For links and unknown types, fstatat follows the link, so a link to a folder lists as a
        // folder. A dangling link counts as a non-folder.
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            struct stat st;
            folder = ::fstatat(::dirfd(dir), name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        if (folder ? folders : others)
            result.append(ItemIdList::fromItem(ItemKind::Entry, QByteArray(name)));
    }
    ::closedir(dir);
    return result;
}

QList<ItemIdList> volumeItems(const QList<Volume>& volumes)
{
    QList<ItemIdList> result;
    for (const Volume& v : volumes)
        result.append(ItemIdList::fromItem(ItemKind::Volume, v.mountPoint));
    return result;
}

QList<ItemIdList> resultChildren(const ItemIdList& folder, quint32 flags)
{
    QList<ItemIdList> result;
    // An evicted list has no items, so its folder lists nothing.
    for (const SearchResultItem& item : SearchResultFolders::items(folder))
        if (item.folder ? (flags & SHCONTF_FOLDERS) : (flags & SHCONTF_NONFOLDERS))
            result.append(ItemIdList::fromItem(ItemKind::ResultEntry, item.path));
    return result;
}

QList<ItemIdList> virtualChildren(ItemKind kind, quint32 flags)
{
    QList<ItemIdList> result;
    // Computer and Network give only folders, while Trash and Control Panel give only non-folders.
    if (kind == ItemKind::Computer && (flags & SHCONTF_FOLDERS))
        return volumeItems(VolumeTable::localVolumes(VolumeTable::read()));
    if (kind == ItemKind::Network && (flags & SHCONTF_FOLDERS))
        return volumeItems(VolumeTable::networkVolumes(VolumeTable::read()));
    if (kind == ItemKind::Trash && (flags & SHCONTF_NONFOLDERS)) {
        for (const TrashEntry& entry : Trash::entries())
            result.append(ItemIdList::fromItem(ItemKind::TrashEntry, entry.filePath));
    }
    if (kind == ItemKind::ControlPanel && (flags & SHCONTF_NONFOLDERS)) {
        for (const DesktopEntry& entry : DesktopEntry::settingsLaunchers())
            result.append(ItemIdList::fromItem(ItemKind::PanelEntry, entry.path));
    }
    return result;
}

int kindRank(ItemKind kind)
{
    // A kind ranks by the position of its character in this string; a kind not found ranks 99 and
    // sorts last.
    static const char order[] = "HCNTPVFRL";
    const char* at = std::strchr(order, char(kind));
    return at ? int(at - order) : 99;
}

bool hasSubfolder(const QByteArray& path)
{
    DIR* dir = ::opendir(path.constData());
    if (!dir)
        return false;
    bool found = false;
    while (dirent* e = ::readdir(dir)) {
        const char* name = e->d_name;
        // Unlike listFolder, hidden folders count here too; the loop stops at the first folder
        // found.
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        if (e->d_type == DT_DIR) {
            found = true;
        } else if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            struct stat st;
            found = ::fstatat(::dirfd(dir), name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        if (found)
            break;
    }
    ::closedir(dir);
    return found;
}

quint32 virtualAttributes(ItemKind kind)
{
    // Every virtual folder gets these two flags.
    const quint32 folder = SFGAO_FOLDER | SFGAO_HASPROPSHEET;
    switch (kind) {
    case ItemKind::Home:
        return folder | SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR | SFGAO_STORAGE | SFGAO_HASSUBFOLDER
            | SFGAO_DROPTARGET | SFGAO_CANLINK | SFGAO_CANCOPY;
    case ItemKind::Computer:
        return folder | SFGAO_FILESYSANCESTOR | SFGAO_HASSUBFOLDER | SFGAO_CANLINK;
    case ItemKind::Network:
        return folder | SFGAO_FILESYSANCESTOR | SFGAO_CANLINK
            | (VolumeTable::networkVolumes(VolumeTable::read()).isEmpty() ? 0u : quint32(SFGAO_HASSUBFOLDER));
    case ItemKind::Trash:
        return folder | SFGAO_DROPTARGET | SFGAO_CANLINK;
    case ItemKind::ControlPanel:
        return folder | SFGAO_CANLINK;
    case ItemKind::PanelEntry:
        return SFGAO_CANLINK;
    case ItemKind::SearchResults:
        return folder;
    default:
        // Volume, Entry, TrashEntry and ResultEntry get 0 here; attributes() works these out from
        // the file system.
        return 0;
    }
}

} // namespace

QByteArray ShellNamespace::desktopFolder()
{
    return folderOf(QStandardPaths::DesktopLocation);
}

QByteArray ShellNamespace::homeFolder()
{
    return EncodeFileName(QDir::homePath());
}

ItemIdList ShellNamespace::specialFolder(int csidl)
{
    // Any csidl not listed gives a null list.
    switch (csidl) {
    case CSIDL_DESKTOP: return ItemIdList::desktop();
    case CSIDL_CONTROLS: return rootItem(ItemKind::ControlPanel);
    case CSIDL_DRIVES: return rootItem(ItemKind::Computer);
    case CSIDL_NETWORK: return rootItem(ItemKind::Network);
    case 10: return rootItem(ItemKind::Trash);     // the recycle bin
    case 5: return rootItem(ItemKind::Home);       // personal files
    case 16: return listForPath(desktopFolder());  // the desktop as a folder
    case CSIDL_FAVORITES: return listForPath(dataFolder("Favorites"));
    case CSIDL_HISTORY: return listForPath(dataFolder("History"));
    case CSIDL_STARTMENU: {
        // Made if missing, as dataFolder does.
        const QByteArray apps = folderOf(QStandardPaths::GenericDataLocation) + "/applications";
        QDir().mkpath(DecodeFileName(apps));
        return listForPath(apps);
    }
    case CSIDL_COMMON_STARTMENU:
        // Gives a null list when the system applications folder does not exist.
        return isFolderPath("/usr/share/applications") ? listForPath("/usr/share/applications") : ItemIdList();
    default: return {};
    }
}

ItemIdList ShellNamespace::listForPath(const QByteArray& absolutePath)
{
    // A relative path gives a null list.
    if (!absolutePath.startsWith('/'))
        return {};
    const QByteArray path = normalised(absolutePath);
    const Volume volume = VolumeTable::volumeOf(VolumeTable::read(), path);
    // The root depends on the volume holding the path: Network for a network volume, Computer
    // otherwise.
    ItemIdList list = rootItem(volume.network ? ItemKind::Network : ItemKind::Computer)
                          .appended(ItemKind::Volume, volume.mountPoint);
    // Example: "/media/usb/a/b" on mount "/media/usb" leaves "a/b", giving Entry "a" and Entry
    // "b". A path equal to the mount point leaves nothing, so only the Volume item remains.
    const QByteArray rest = volume.mountPoint == "/" ? path.mid(1) : path.mid(volume.mountPoint.size() + 1);
    for (const QByteArray& name : rest.split('/'))
        if (!name.isEmpty())
            list = list.appended(ItemKind::Entry, name);
    return list;
}

ItemIdList ShellNamespace::parse(const QString& text)
{
    // Empty text means the desktop itself.
    if (text.isEmpty())
        return ItemIdList::desktop();
    for (ItemKind kind : {ItemKind::Computer, ItemKind::Network, ItemKind::Trash, ItemKind::ControlPanel}) {
        const QString name = virtualParsingName(kind);
        // Accepts each parsing name alone or after the Computer parsing name and a backslash.
        if (text.compare(name, Qt::CaseInsensitive) == 0 || text.compare(ComputerParsingName + QLatin1Char('\\') + name, Qt::CaseInsensitive) == 0)
            return rootItem(kind);
    }
    if (const ItemIdList results = SearchResultFolders::parse(text); !results.isNull())
        return results;
    QByteArray path = EncodeFileName(text);
    if (path.startsWith("~"))
        path = homeFolder() + path.mid(1);
    // Whether an item on a share that may hang exists is left to whoever reads it off the window's
    // thread.
    if (!path.startsWith('/') || (!MayHang(DecodeFileName(path)) && !exists(path)))
        return {};
    return listForPath(path);
}

QByteArray ShellNamespace::pathBytes(const ItemIdList& list)
{
    if (list.isNull())
        return {};
    // Called for every row a view draws: built in place, without copying the items.
    ItemKind first = ItemKind::Entry;
    // Returning false after the first item reads only the first item's kind.
    list.forEachItem([&](ItemKind kind, QByteArrayView) {
        first = kind;
        return false;
    });
    // Only the desktop and its files start from its folder; finding it reads the user-dirs file.
    QByteArray path;
    path.reserve(list.totalSize() + 256);
    // A list that starts with an Entry is a desktop file, so it is built on the desktop folder.
    // Other lists start at "/" and are replaced by their first path-carrying item.
    path.append(first == ItemKind::Entry ? desktopFolder() : QByteArray("/"));
    bool valid = true;
    list.forEachItem([&](ItemKind kind, QByteArrayView data) {
        switch (kind) {
        case ItemKind::Home: path.truncate(0); path.append(homeFolder()); break;
        case ItemKind::Volume:
        case ItemKind::TrashEntry:
        // These items carry an absolute path, so they restart the path instead of extending it.
        case ItemKind::ResultEntry: path.truncate(0); path.append(data); break;
        case ItemKind::Entry:
            // Avoids "//" when the first Entry follows the root volume.
            if (path != "/")
                path += '/';
            path += data;
            break;
        case ItemKind::Computer:
        case ItemKind::Network:
        case ItemKind::Trash:
        case ItemKind::ControlPanel:
        case ItemKind::PanelEntry:
        case ItemKind::SearchResults: path.clear(); break;
        }
        // A cleared path may go on only after Computer, Network or SearchResults, whose children
        // carry absolute paths again. After Trash, Control Panel or a panel entry, the walk stops
        // and the result is empty. Example: Computer, Volume "/", Entry "etc" gives "", then "/",
        // then "/etc".
        valid = !path.isEmpty() || kind == ItemKind::Computer || kind == ItemKind::Network || kind == ItemKind::SearchResults;
        return valid;
    });
    return valid ? path : QByteArray();
}

QString ShellNamespace::path(const ItemIdList& list)
{
    return DecodeFileName(pathBytes(list));
}

QString ShellNamespace::displayName(const ItemIdList& list, quint32 flags)
{
    if (list.isNull())
        return {};
    // For parsing, the result is a path or a parsing name; otherwise it is a name for people.
    const bool parsing = flags & SHGDN_FORPARSING;
    if (list.isDesktop())
        return parsing ? DecodeFileName(desktopFolder()) : QStringLiteral("Desktop");
    const ItemIdList::Item item = list.last();
    if (item.kind == ItemKind::SearchResults)
        return parsing ? SearchResultFolders::parsingName(list) : SearchResultFolders::title(list);
    if (item.kind == ItemKind::ResultEntry && !parsing)
        return SearchResultFolders::nameOf(list.parent(), item.data);
    if (parsing) {
        const QString name = virtualParsingName(item.kind);
        if (!name.isEmpty())
            return name;
        const QByteArray p = pathBytes(list);
        // When no path can be built, as for a panel entry, the item's own name is used.
        return p.isEmpty() ? entryName(item) : DecodeFileName(p);
    }
    if (item.kind == ItemKind::Volume)
        return volumeName(volumeAt(item.data));
    const QString name = virtualName(item.kind);
    return name.isEmpty() ? entryName(item) : name;
}

QString ShellNamespace::hierarchyText(const ItemIdList& list)
{
    if (list.isNull())
        return {};
    QString text;
    text.reserve(list.totalSize() + 64);
    // The text starts with the desktop's name, and every segment, the last included, ends with a
    // backslash.
    text += hierarchyName(displayName(ItemIdList::desktop(), SHGDN_INFOLDER));
    text += QLatin1Char('\\');
    // Worked out for every change the file system reports. An item is named by itself alone,
    // but for search results, named by their place in the list.
    int at = 0;
    list.forEachItem([&](ItemKind kind, QByteArrayView data) {
        ItemIdList named = ItemIdList::fromItem(kind, data.toByteArray());
        if (kind == ItemKind::SearchResults || kind == ItemKind::ResultEntry) {
            named = list;
            // Takes the parent count - 1 - at times, so named ends at the current item. Example: a
            // three-item list at item 1 keeps the first two items, giving search entries the list
            // they are named in.
            for (int up = list.count() - 1 - at; up > 0; --up)
                named = named.parent();
        }
        text += hierarchyName(displayName(named, SHGDN_INFOLDER));
        text += QLatin1Char('\\');
        ++at;
        return true;
    });
    return text;
}

QString ShellNamespace::hierarchyName(const QString& displayName)
{
    // Keeps "\" for separators only, since hierarchyText joins names with it.
    return QString(displayName).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString ShellNamespace::hierarchyTextOfPath(const QString& path)
{
    const QByteArray bytes = EncodeFileName(path);
    // The path must be absolute and an existing folder. A path on a share that may hang is not
    // probed.
    if (!bytes.startsWith('/') || (!MayHang(path) && !isFolderPath(bytes)))
        return {};
    const QByteArray clean = normalised(bytes);
    const Volume volume = VolumeTable::volumeOf(VolumeTable::read(), clean);
    const ItemIdList root = rootItem(volume.network ? ItemKind::Network : ItemKind::Computer)
                                .appended(ItemKind::Volume, volume.mountPoint);
    QByteArray rest = volume.mountPoint == "/" ? clean.mid(1) : clean.mid(volume.mountPoint.size() + 1);
    // A trailing slash on the input is kept, so "/media/usb/a/" ends in "a\", matching
    // hierarchyText's trailing separator.
    if (!rest.isEmpty() && bytes.endsWith('/'))
        rest += '/';
    QString names = DecodeFileName(rest);
    for (QChar& c : names) {
        if (c == u'/' || c == u'\\')
            c = c == u'/' ? u'\\' : u'/'; // separators become "\\", a name's backslashes "/"
    }
    return hierarchyText(root) + names;
}

QList<ItemIdList> ShellNamespace::enumerate(const ItemIdList& folder, quint32 flags, bool* ok)
{
    bool fine = true;
    QList<ItemIdList> result;
    if (folder.isNull()) {
        fine = false;
    } else if (folder.isDesktop()) {
        if (flags & SHCONTF_FOLDERS)
            for (ItemKind kind : {ItemKind::Home, ItemKind::Computer, ItemKind::Network, ItemKind::Trash, ItemKind::ControlPanel})
                result.append(rootItem(kind));
        bool desktopOk = true;
        if (isFolderPath(desktopFolder()))
            result += listFolder(desktopFolder(), flags, &desktopOk);
    } else if (const ItemKind kind = folder.last().kind; !virtualName(kind).isEmpty() && kind != ItemKind::Home) {
        result = virtualChildren(kind, flags);
    } else if (kind == ItemKind::SearchResults) {
        result = resultChildren(folder, flags);
    } else if (kind == ItemKind::TrashEntry || kind == ItemKind::PanelEntry || kind == ItemKind::ResultEntry) {
        // These items are leaves and cannot be enumerated.
        fine = false;
    } else {
        // Home, Volume and Entry folders are read from disk through their path.
        result = listFolder(pathBytes(folder), flags, &fine);
    }
    if (ok)
        *ok = fine;
    return result;
}

bool ShellNamespace::canEnumerate(const ItemIdList& folder)
{
    bool ok = false;
    if (folder.isNull())
        return false;
    const QByteArray path = pathBytes(folder);
    // A folder with a path only has to open. The desktop and path-less virtual folders are judged
    // by enumerating their folders.
    if (!path.isEmpty() && !folder.isDesktop()) {
        DIR* dir = ::opendir(path.constData());
        if (dir)
            ::closedir(dir);
        return dir != nullptr;
    }
    enumerate(folder, SHCONTF_FOLDERS, &ok);
    return ok;
}

ItemIdList ShellNamespace::childByName(const ItemIdList& folder, const QString& name)
{
    const quint32 all = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN;
    // Lists the whole folder, hidden entries included, and returns the first child whose display
    // name matches without case, or a null list.
    for (const ItemIdList& child : enumerate(folder, all))
        if (displayName(ItemIdList::join(folder, child), SHGDN_NORMAL).compare(name, Qt::CaseInsensitive) == 0)
            return child;
    return {};
}

namespace {

// A child with the name it sorts by; volumes sort by their mount point and need none.
struct SortedChild {
    ItemIdList child;
    QString name;
};

SortedChild sortedChild(const ItemIdList& folder, const ItemIdList& child)
{
    // Only the child's first item is examined, as a child from enumerate has one item.
    const bool named = child.item(0).kind != ItemKind::Volume;
    return {child, named ? ShellNamespace::displayName(ItemIdList::join(folder, child), SHGDN_INFOLDER) : QString()};
}

int compareSorted(const SortedChild& a, const SortedChild& b)
{
    const ItemIdList::Item x = a.child.item(0);
    const ItemIdList::Item y = b.child.item(0);
    if (kindRank(x.kind) != kindRank(y.kind))
        return kindRank(x.kind) < kindRank(y.kind) ? -1 : 1;
    // Among volumes, the root comes first, then the rest by the bytes of their mount point.
    if (x.kind == ItemKind::Volume) {
        if ((x.data == "/") != (y.data == "/"))
            return x.data == "/" ? -1 : 1;
        return x.data < y.data ? -1 : (x.data == y.data ? 0 : 1);
    }
    const int byCase = a.name.compare(b.name, Qt::CaseInsensitive);
    // Compares without case first, then breaks ties by case so "a" and "A" keep a fixed order.
    return byCase != 0 ? (byCase < 0 ? -1 : 1) : (a.name < b.name ? -1 : (a.name == b.name ? 0 : 1));
}

} // namespace

int ShellNamespace::compare(const ItemIdList& folder, const ItemIdList& a, const ItemIdList& b)
{
    return compareSorted(sortedChild(folder, a), sortedChild(folder, b));
}

void ShellNamespace::sortChildren(const ItemIdList& folder, QList<ItemIdList>& children)
{
    // Each display name is worked out once, not at every comparison: a big folder sorts fast.
    QList<SortedChild> keyed;
    keyed.reserve(children.size());
    for (const ItemIdList& child : children)
        keyed.append(sortedChild(folder, child));
    // Being stable, the sort keeps children that compare equal in their input order.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const SortedChild& a, const SortedChild& b) { return compareSorted(a, b) < 0; });
    for (qsizetype i = 0; i < keyed.size(); ++i)
        children[i] = keyed[i].child;
}

quint32 ShellNamespace::attributesOfPath(const QByteArray& path, quint32 mask)
{
    struct stat st;
    // lstat, so a link is described as a link even when its target is gone.
    if (::lstat(path.constData(), &st) != 0)
        return 0;
    quint32 attr = SFGAO_FILESYSTEM | SFGAO_CANCOPY | SFGAO_CANMOVE | SFGAO_CANLINK | SFGAO_CANRENAME
        | SFGAO_CANDELETE | SFGAO_HASPROPSHEET;
    if (S_ISLNK(st.st_mode)) {
        attr |= SFGAO_LINK;
        struct stat target;
        if (::stat(path.constData(), &target) == 0)
            st.st_mode = target.st_mode;
    }
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    if (name.startsWith('.'))
        attr |= SFGAO_HIDDEN | SFGAO_GHOSTED;
    // The write-access check costs a system call, so it runs only when the mask asks for READONLY.
    if ((mask & SFGAO_READONLY) && ::access(path.constData(), W_OK) != 0)
        attr |= SFGAO_READONLY;
    if (S_ISDIR(st.st_mode)) {
        attr |= SFGAO_FOLDER | SFGAO_FILESYSANCESTOR | SFGAO_STORAGE | SFGAO_DROPTARGET;
        // Reads the folder, so it is only done when the mask asks for it.
        if ((mask & SFGAO_HASSUBFOLDER) && hasSubfolder(path))
            attr |= SFGAO_HASSUBFOLDER;
    } else {
        attr |= SFGAO_STREAM;
    }
    return attr & mask;
}

quint32 ShellNamespace::attributes(const ItemIdList& list, quint32 mask)
{
    if (list.isNull())
        return 0;
    if (list.isDesktop())
        return (SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSANCESTOR | SFGAO_HASPROPSHEET) & mask;
    const ItemIdList::Item item = list.last();
    quint32 attr = virtualAttributes(item.kind);
    if (item.kind == ItemKind::Volume) {
        const Volume v = volumeAt(item.data);
        // A volume that may hang is described from the mount table alone: drawing it never waits.
        const bool mayHang = MayHangFileSystem(v.fsType);
        // When the volume may hang, a fixed set is used, so nothing on the volume is touched.
        attr = mayHang ? quint32(SFGAO_FILESYSTEM | SFGAO_CANCOPY | SFGAO_CANLINK | SFGAO_HASPROPSHEET | SFGAO_STORAGE
                                 | SFGAO_DROPTARGET | SFGAO_ISSLOW)
                       : attributesOfPath(item.data, mask);
        // A volume is never moved, deleted, renamed or hidden, and always shows as a folder with
        // subfolders.
        attr &= ~(SFGAO_CANMOVE | SFGAO_CANDELETE | SFGAO_CANRENAME | SFGAO_HIDDEN | SFGAO_GHOSTED);
        attr |= SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSANCESTOR;
        if (v.removable)
            attr |= SFGAO_REMOVABLE;
        if (v.network)
            attr |= SFGAO_ISSLOW;
    } else if (item.kind == ItemKind::Entry) {
        // The path comes from the whole list, since an Entry holds only one name.
        attr = attributesOfPath(pathBytes(list), mask);
    } else if (item.kind == ItemKind::TrashEntry) {
        // A trashed item shows as a plain item that cannot be opened, renamed or dropped on, even
        // if it is a folder.
        attr = attributesOfPath(item.data, mask) & ~(SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_CANRENAME | SFGAO_DROPTARGET);
    } else if (item.kind == ItemKind::ResultEntry) {
        attr = attributesOfPath(item.data, mask);
    }
    return attr & mask;
}

} // namespace platform
