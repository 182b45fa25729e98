/*
 * Lists a shell folder as a table with name, size, type and modified columns. A file-system folder
 * is read by the FolderLoader in batches that are appended as rows and sorted once when the load
 * ends. The Desktop, other namespace folders and search-result folders are filled at once and
 * report their end through the event loop. Change notices from ShellChangeHub are gathered by name
 * and applied in one batch, rereading each named entry. Types, icons and thumbnails are worked out
 * when a row is first drawn, off the window's thread where the folder may hang. m_generation rises
 * with each new folder or stop, so late results of earlier work are dropped.
 */
#include "platform/browser/ShellFolderModel.h"

#include "platform/core/FileName.h"
#include "platform/core/MountTable.h"
#include "platform/core/OffThread.h"
#include "platform/shell/ClipboardFileList.h"
#include "platform/shell/FileTypes.h"
#include "platform/shell/LandedListFile.h"
#include "platform/shell/SearchResultFolders.h"
#include "platform/shell/ShellNamespace.h"
#include "platform/shell/ShellTypes.h"
#include "platform/shell/SystemImageIndex.h"
#include "platform/ui/shell/SystemImageList.h"

#include <QDateTime>
#include <QImageReader>
#include <QLocale>
#include <QMimeData>

#include <algorithm>

namespace platform {

namespace {

constexpr int ThumbnailSize = 96;

bool isImageName(const QString& name)
{
    static const QStringList suffixes = {u"png"_qs, u"jpg"_qs, u"jpeg"_qs, u"gif"_qs, u"bmp"_qs, u"webp"_qs,
                                         u"svg"_qs, u"ico"_qs, u"xpm"_qs, u"ppm"_qs, u"tif"_qs, u"tiff"_qs};
    const qsizetype dot = name.lastIndexOf(u'.');
    // A dot at position 0 does not count, so ".png" alone is not an image name; the suffix is
    // lowered, so "a.PNG" is.
    return dot > 0 && suffixes.contains(name.mid(dot + 1).toLower());
}

QString suffixOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    // Same rule as isImageName: ".bashrc" gives an empty suffix and "x.tar.GZ" gives "gz".
    return dot > 0 ? name.mid(dot + 1).toLower() : QString();
}

} // namespace

ShellFolderModel::ShellFolderModel(QObject* parent) : QAbstractTableModel(parent)
{
    connect(&m_loader, &FolderLoader::batch, this, &ShellFolderModel::append);
    connect(&m_loader, &FolderLoader::finished, this, &ShellFolderModel::finishLoad);
    connect(&ShellChangeHub::instance(), &ShellChangeHub::changed, this, &ShellFolderModel::onChange);
    // Changes are applied in batches: an operation on thousands of files in the shown folder
    // would otherwise re-index the folder once per file.
    m_changeBatch.setSingleShot(true);
    m_changeBatch.setInterval(20);
    connect(&m_changeBatch, &QTimer::timeout, this, &ShellFolderModel::applyChanges);
    // Rows drawn together have their types looked up together.
    m_typeBatch.setSingleShot(true);
    m_typeBatch.setInterval(0);
    connect(&m_typeBatch, &QTimer::timeout, this, &ShellFolderModel::lookUpTypes);
}

ShellFolderModel::~ShellFolderModel()
{
    watch(false);
}

QString ShellFolderModel::sizeText(quint64 bytes)
{
    // As the shell writes it: whole kilobytes, rounded up.
    const quint64 kb = (bytes + 1023) / 1024;
    return QString::number(kb) + QStringLiteral(" KB");
}

void ShellFolderModel::setFolder(const ItemIdList& folder)
{
    // Unwatching has to happen before m_path changes, since watch builds the name to drop from the
    // current m_path.
    watch(false);
    m_loader.cancel();
    clear();
    m_folder = folder;
    // The Desktop is listed as the namespace has it (Home, Computer, Network, Trash… and the
    // files of the desktop folder), not as the desktop folder alone, which may not even exist.
    const QString path = folder.isDesktop() ? QString() : ShellNamespace::path(folder);
    // A non-empty m_path always ends in a slash, so fullPath joins and childName compares by plain
    // concatenation; "/home/a" becomes "/home/a/".
    m_path = path.isEmpty() ? QString() : (path.endsWith(u'/') ? path : path + u'/');
    m_mayHang = !m_path.isEmpty() && MayHang(m_path);
    m_typesWanted.clear();
    m_typesAsked.clear();
    m_loading = true;
    // Every queued completion and off-thread callback compares its captured generation with this
    // one before touching the rows.
    ++m_generation;
    // An empty path means the folder has no file-system path, the Desktop included: it is
    // enumerated through the namespace and never watched.
    if (m_path.isEmpty()) {
        listVirtual();
        return;
    }
    watch(true);
    m_loader.start(m_path);
}

void ShellFolderModel::reload()
{
    setFolder(m_folder);
}

void ShellFolderModel::stop()
{
    if (!m_loading)
        return;
    // Rows already delivered are kept; finishLoad then sorts them and reports the load as ended.
    m_loader.cancel();
    // The new generation also drops a completion queued by showListed, so finishLoad runs once for
    // this load.
    ++m_generation;
    finishLoad();
}

void ShellFolderModel::watch(bool on)
{
    if (on == m_watching || m_path.isEmpty())
        return;
    // The watched name is m_path without its trailing slash, except for "/", which has size 1 and
    // is kept whole.
    const QByteArray bytes = EncodeFileName(m_path.chopped(m_path.size() > 1 ? 1 : 0));
    if (on)
        ShellChangeHub::instance().watchFolder(bytes);
    else
        ShellChangeHub::instance().unwatchFolder(bytes);
    m_watching = on;
}

void ShellFolderModel::clear()
{
    // Pending change names, gone results and the batch timer belong to the old folder and go with
    // the rows; the name index is only marked stale, to be rebuilt on the next lookup.
    beginResetModel();
    m_items.clear();
    m_changedNames.clear();
    m_goneResults.clear();
    m_changeBatch.stop();
    m_rowOfName.clear();
    m_namesStale = true;
    m_thumbs.clear();
    endResetModel();
}

ShellFolderModel::Item ShellFolderModel::itemOf(const FolderEntry& entry)
{
    Item item;
    item.name = entry.name;
    // A link to a folder shows and sorts as a folder.
    item.folder = entry.folder || entry.linkedFolder;
    item.size = entry.size;
    item.ownSize = entry.ownSize;
    item.modified = entry.modified;
    return item;
}

void ShellFolderModel::append(const QList<FolderEntry>& entries)
{
    const int first = int(m_items.size());
    // FolderLoader emits only non-empty batches, so this range always holds at least one row. Rows
    // are appended unsorted; the sort waits for finishLoad.
    beginInsertRows({}, first, first + int(entries.size()) - 1);
    m_items.reserve(first + entries.size());
    for (const FolderEntry& entry : entries)
        m_items.append(itemOf(entry));
    m_namesStale = true;
    endInsertRows();
}

void ShellFolderModel::finishLoad()
{
    sort(m_sortColumn, m_sortOrder);
    m_loading = false;
    emit loaded();
    // Changes noticed while the listing ran were held back by applyChanges and are applied now
    // that the rows are complete.
    if (!m_changedNames.isEmpty())
        m_changeBatch.start();
}

void ShellFolderModel::listVirtual()
{
    if (SearchResultFolders::isResultFolder(m_folder)) {
        listResults();
        return;
    }
    // Hidden children are listed along with folders and non-folders.
    const QList<ItemIdList> children =
        ShellNamespace::enumerate(m_folder, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN);
    QList<Item> items;
    for (const ItemIdList& child : children) {
        Item item;
        item.child = child;
        const ItemIdList full = ItemIdList::join(m_folder, child);
        item.name = ShellNamespace::displayName(full, SHGDN_INFOLDER);
        item.folder = ShellNamespace::attributes(full, SFGAO_FOLDER) & SFGAO_FOLDER;
        const QString path = ShellNamespace::path(full);
        // A volume that may hang shows without its size and time rather than hold the window.
        if (!path.isEmpty() && !MayHang(path)) {
            // The entry is read from the item's parent folder: for "/home/a/b", folder "/home/a/"
            // and name "b".
            if (const auto entry = ReadFolderEntry(path.section(u'/', 0, -2) + u'/', path.section(u'/', -1))) {
                item.size = entry->size;
                item.ownSize = entry->ownSize;
                item.modified = entry->modified;
            }
        }
        items.append(item);
    }
    showListed(items);
}

// Search results come with what the search read of each item: nothing is read again here.
void ShellFolderModel::listResults()
{
    QList<Item> items;
    for (const SearchResultItem& found : SearchResultFolders::items(m_folder)) {
        Item item;
        // The child id carries the result's path, which dropGoneResults reads back to match rows
        // against the results still kept.
        item.child = ItemIdList::fromItem(ItemKind::ResultEntry, found.path);
        item.name = SearchResultFolders::nameOf(m_folder, found.path);
        item.folder = found.folder;
        item.size = found.size;
        item.modified = found.modified;
        items.append(item);
    }
    showListed(items);
}

// Rows that need no reading shown at once; the load is reported from the event loop, as a
// file-system folder's is.
void ShellFolderModel::showListed(const QList<Item>& items)
{
    beginResetModel();
    m_items = items;
    m_namesStale = true;
    endResetModel();
    // A completion whose generation has passed, through another folder or a stop, does nothing.
    QMetaObject::invokeMethod(this, [this, generation = m_generation] {
        if (generation == m_generation)
            finishLoad();
    }, Qt::QueuedConnection);
}

QString ShellFolderModel::childName(const ItemIdList& item) const
{
    if (m_path.isEmpty())
        return {};
    const QString path = ShellNamespace::path(item);
    const qsizetype slash = path.lastIndexOf(u'/');
    // A name is returned only when the item's parent is the shown folder: with m_path "/home/a/",
    // "/home/a/b.txt" gives "b.txt" and "/home/a/c/d" gives an empty name.
    return slash >= 0 && QStringView(path).left(slash + 1) == m_path ? path.mid(slash + 1) : QString();
}

void ShellFolderModel::onChange(const ShellChange& change)
{
    if (m_path.isEmpty()) {
        noteGoneResult(change);
        return;
    }
    const QString path1 = ShellNamespace::path(change.item1);
    // The notice may name the shown folder with or without its trailing slash.
    const bool self = path1 + u'/' == m_path || path1 == m_path;
    // When the shown folder itself is removed or renamed, the host is told and the rows are left
    // as they are.
    if (self && (change.event & (SHCNE_RMDIR | SHCNE_RENAMEFOLDER))) {
        emit folderGone();
        return;
    }
    if (self && (change.event & SHCNE_UPDATEDIR)) {
        reload();
        return;
    }
    const bool rename = change.event & (SHCNE_RENAMEITEM | SHCNE_RENAMEFOLDER);
    // Only creation, deletion, renaming, update and attribute notices touch rows; anything else is
    // ignored.
    if (!rename && !(change.event & (SHCNE_DELETE | SHCNE_RMDIR | SHCNE_CREATE | SHCNE_MKDIR | SHCNE_UPDATEITEM
                                     | SHCNE_ATTRIBUTES)))
        return;
    // What a name now is comes from the disk when the batch is applied, so a rename is its old
    // name gone and its new one there, and the two notices of one change count once.
    for (const QString& name : {childName(change.item1), rename ? childName(change.item2) : QString()}) {
        if (!name.isEmpty())
            m_changedNames.insert(name);
    }
    // A running timer is not restarted, so a steady stream of notices is applied every 20 ms
    // rather than put off for as long as it lasts.
    if (!m_changedNames.isEmpty() && !m_changeBatch.isActive())
        m_changeBatch.start();
}

// A list of search results loses what was deleted or moved away, wherever it was.
void ShellFolderModel::noteGoneResult(const ShellChange& change)
{
    if (!(change.event & (SHCNE_DELETE | SHCNE_RMDIR | SHCNE_RENAMEITEM | SHCNE_RENAMEFOLDER))
        || !SearchResultFolders::isResultFolder(m_folder))
        return;
    // Kept as raw path bytes, the form in which search results store their paths.
    m_goneResults.insert(ShellNamespace::pathBytes(change.item1));
    if (!m_changeBatch.isActive())
        m_changeBatch.start();
}

void ShellFolderModel::dropGoneResults()
{
    // The gone paths are handed over and the set emptied in one step. A row is then dropped when
    // its path is no longer among the items the result folder still lists.
    SearchResultFolders::forget(std::exchange(m_goneResults, {}));
    QSet<QByteArray> kept;
    for (const SearchResultItem& item : SearchResultFolders::items(m_folder))
        kept.insert(item.path);
    QList<int> rows;
    for (int row = 0; row < m_items.size(); ++row)
        if (!kept.contains(m_items.at(row).child.item(0).data))
            rows.append(row);
    removeRowsOf(rows);
}

void ShellFolderModel::applyChanges()
{
    // A result folder has no m_path, so onChange gathers no names for it; its gone results are
    // handled alone.
    if (!m_goneResults.isEmpty()) {
        dropGoneResults();
        return;
    }
    // A listing under way may or may not hold a changed name yet: an entry added now could come
    // again in its next batch. The changes wait for its end.
    if (m_loading)
        return;
    using Entries = QList<QPair<QString, std::optional<FolderEntry>>>;
    // The set is emptied before reading, so notices that arrive meanwhile start a fresh batch.
    const QSet<QString> names = std::exchange(m_changedNames, {});
    // The lambda holds copies of the folder and names, so it can run off the window's thread
    // without touching the model.
    auto read = [folder = m_path, names] {
        Entries entries;
        for (const QString& name : names)
            entries.append({name, ReadFolderEntry(folder, name)});
        return entries;
    };
    // A local folder is reread on the spot; one that may hang is reread off thread, and the answer
    // is applied only if the generation is unchanged.
    if (!m_mayHang) {
        applyEntries(read());
        return;
    }
    platform::RunOffThread<Entries>(this, read, [this, generation = m_generation](Entries entries) {
        if (generation == m_generation)
            applyEntries(entries);
    });
}

void ShellFolderModel::applyEntries(const QList<QPair<QString, std::optional<FolderEntry>>>& entries)
{
    QList<int> goneRows;
    QList<Item> added;
    for (const auto& [name, entry] : entries) {
        const int row = rowOfName(name); // no row moves before the removals below
        // No entry on disk means the name is gone, or is the old name of a rename, and its row is
        // dropped. An entry with a row replaces that row and drops its cached thumbnail. An entry
        // without a row is new.
        if (!entry) {
            if (row >= 0)
                goneRows.append(row);
        } else if (row >= 0) {
            m_items[row] = itemOf(*entry);
            m_thumbs.remove(name);
            emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
        } else {
            added.append(itemOf(*entry));
        }
    }
    // Removals come first because goneRows holds row numbers as they stood before any change.
    removeRowsOf(goneRows);
    insertItems(added);
}

int ShellFolderModel::rowOfName(const QString& name) const
{
    // The name-to-row index is rebuilt in one pass on the first lookup after the rows change. If
    // two rows share a name, the later row wins.
    if (m_namesStale) {
        m_rowOfName.clear();
        m_rowOfName.reserve(m_items.size());
        for (int row = 0; row < m_items.size(); ++row)
            m_rowOfName.insert(m_items.at(row).name, row);
        m_namesStale = false;
    }
    return m_rowOfName.value(name, -1);
}

void ShellFolderModel::removeRowsOf(QList<int> rows)
{
    // From the bottom up, a run of neighbouring rows at a time.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (qsizetype i = 0; i < rows.size();) {
        qsizetype j = i;
        while (j + 1 < rows.size() && rows.at(j + 1) == rows.at(j) - 1)
            ++j;
        const int first = rows.at(j), last = rows.at(i);
        beginRemoveRows({}, first, last);
        m_items.remove(first, last - first + 1);
        m_namesStale = true;
        endRemoveRows();
        i = j + 1;
    }
}

void ShellFolderModel::insertItems(const QList<Item>& items)
{
    if (items.isEmpty())
        return;
    // A few new items go where the current order puts them; many are added at the end and the
    // folder sorted once (a listing still running is sorted when it ends).
    if (items.size() > 16 || m_loading) {
        const int first = int(m_items.size());
        beginInsertRows({}, first, first + int(items.size()) - 1);
        m_items.append(items);
        m_namesStale = true;
        endInsertRows();
        if (!m_loading)
            sort(m_sortColumn, m_sortOrder);
        return;
    }
    for (const Item& item : items) {
        const auto at = std::lower_bound(m_items.cbegin(), m_items.cend(), item,
                                         [this](const Item& a, const Item& b) { return lessThan(a, b); });
        const int pos = int(at - m_items.cbegin());
        beginInsertRows({}, pos, pos);
        m_items.insert(pos, item);
        m_namesStale = true;
        endInsertRows();
    }
}

QString ShellFolderModel::name(int row) const
{
    return row >= 0 && row < m_items.size() ? m_items.at(row).name : QString();
}

bool ShellFolderModel::isFolder(int row) const
{
    return row >= 0 && row < m_items.size() && m_items.at(row).folder;
}

quint64 ShellFolderModel::size(int row) const
{
    return row >= 0 && row < m_items.size() ? m_items.at(row).size : 0;
}

quint64 ShellFolderModel::ownSize(int row) const
{
    return row >= 0 && row < m_items.size() ? m_items.at(row).ownSize : 0;
}

ItemIdList ShellFolderModel::itemIdList(int row) const
{
    if (row < 0 || row >= m_items.size())
        return {};
    const Item& item = m_items.at(row);
    // Namespace rows carry their own child id; file-system rows are found again from their full
    // path, encoded to bytes.
    if (!item.child.isNull())
        return ItemIdList::join(m_folder, item.child);
    return ShellNamespace::listForPath(EncodeFileName(fullPath(item)));
}

QString ShellFolderModel::fullPath(const Item& item) const
{
    // A namespace row's path comes from the namespace and may be empty for an item with no
    // file-system path.
    if (m_path.isEmpty())
        return ShellNamespace::path(ItemIdList::join(m_folder, item.child));
    return m_path + item.name;
}

void ShellFolderModel::setThumbnails(bool on)
{
    if (on == m_thumbnails)
        return;
    m_thumbnails = on;
    // Only the name column's decoration is redrawn.
    if (!m_items.isEmpty())
        emit dataChanged(index(0, 0), index(int(m_items.size()) - 1, 0), {Qt::DecorationRole});
}

// A file whose name says nothing of its type is looked at; in a folder that may hang, off the
// window's thread, and drawn as an unknown file until then.
void ShellFolderModel::askTypes(const Item& item) const
{
    // m_typesAsked holds names queued or in flight, so a row painted again and again is asked for
    // once; lookUpTypes removes each name as its answer lands.
    if (m_typesAsked.contains(item.name))
        return;   // on its way
    m_typesAsked.insert(item.name);
    m_typesWanted.append(item.name);
    // The zero-interval timer fires when control returns to the event loop, so every row drawn in
    // one paint is described by a single off-thread run.
    if (!m_typeBatch.isActive())
        m_typeBatch.start();
}

void ShellFolderModel::lookUpTypes()
{
    struct Found {
        QString name;
        FileTypes::Description description;
    };
    const QStringList names = std::exchange(m_typesWanted, {});
    RunOffThread<QList<Found>>(this, [folder = m_path, names] {
        QList<Found> found;
        for (const QString& name : names)
            found.append({name, FileTypes::describePath(folder + name, false)});
        return found;
    }, [this, generation = m_generation](QList<Found> found) {
        // Answers for a folder no longer shown are dropped; setFolder has already cleared
        // m_typesAsked.
        if (generation != m_generation)
            return;
        for (const Found& one : std::as_const(found)) {
            m_typesAsked.remove(one.name);
            const int row = rowOfName(one.name);
            // The file may be gone by the time its answer arrives.
            if (row < 0)
                continue;
            m_items[row].icon = one.description.icon;
            m_items[row].type = one.description.name;
            emit dataChanged(index(row, 0), index(row, ColumnCount - 1), {Qt::DisplayRole, Qt::DecorationRole});
        }
    });
}

// Type and icon are worked out together, from one look at the file: a row shows both. False while
// a file in a folder that may hang is being looked at off the window's thread.
bool ShellFolderModel::describe(const Item& item) const
{
    // A non-negative icon means the row was already described.
    if (item.icon >= 0)
        return true;
    const QString suffix = suffixOf(item.name);
    // Only suffix-less files in a folder that may hang go off thread; folders and files with a
    // suffix are described here.
    if (m_mayHang && !item.folder && suffix.isEmpty()) {
        askTypes(item);
        return false;
    }
    FileTypes::Description description;
    if (!item.child.isNull()) {
        description = FileTypes::describe(ItemIdList::join(m_folder, item.child));
    } else if (item.folder) {
        description = {FileTypes::folderTypeName(), SystemImageIndex::Folder};
    } else if (suffix.isEmpty()) {
        description = FileTypes::describePath(fullPath(item), false);
    } else {
        // Files with a suffix are described once per suffix, and the answer is reused: the first
        // "a.pdf" sets what every later ".pdf" row shows.
        auto it = m_typeOfSuffix.find(suffix);
        if (it == m_typeOfSuffix.end())
            it = m_typeOfSuffix.insert(suffix, FileTypes::describePath(fullPath(item), true));
        description = it.value();
    }
    // Icon and type are stored in the row itself through a const reference, so each row is
    // described only once.
    item.icon = description.icon;
    item.type = description.name;
    return true;
}

int ShellFolderModel::iconOf(const Item& item) const
{
    // A row still being looked at shows as an unknown file until lookUpTypes redraws it.
    return describe(item) ? item.icon : int(SystemImageIndex::UnknownFile);
}

QString ShellFolderModel::typeOf(const Item& item) const
{
    return describe(item) ? item.type : QString();
}

// Read on a thread of its own, which a picture on a share that hangs holds rather than the window.
void ShellFolderModel::askThumbnail(const Item& item, int row) const
{
    // Marked before the read starts so repeated paints ask once; a failed read leaves it marked,
    // and the row keeps its type icon.
    item.thumbnailAsked = true;
    auto* self = const_cast<ShellFolderModel*>(this);
    RunOffThread<QImage>(self, [path = fullPath(item)] {
        QImageReader reader(path);
        const QSize size = reader.size();
        if (size.isValid())
            reader.setScaledSize(size.scaled(ThumbnailSize, ThumbnailSize, Qt::KeepAspectRatio));
        return reader.read();
    }, [self, name = item.name, row, generation = m_generation](QImage image) {
        if (image.isNull() || self->m_generation != generation)
            return;
        self->m_thumbs.insert(name, image);
        // The row known at request time is tried first; if a sort or change moved it, the name is
        // looked up instead.
        const int at = self->name(row) == name ? row : self->rowOfName(name);
        if (at >= 0)
            emit self->dataChanged(self->index(at, 0), self->index(at, 0), {Qt::DecorationRole});
    });
}

QVariant ShellFolderModel::decoration(const Item& item, int row) const
{
    // Thumbnails go only to files with an image suffix and are cached by name.
    if (m_thumbnails && !item.folder && isImageName(item.name)) {
        const auto it = m_thumbs.constFind(item.name);
        if (it != m_thumbs.cend())
            return it.value();
        if (!item.thumbnailAsked)
            askThumbnail(item, row);
    }
    return SystemImageList::icon(iconOf(item));
}

int ShellFolderModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

int ShellFolderModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ShellFolderModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const Item& item = m_items.at(index.row());
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (index.column()) {
        case NameColumn: return item.name;
        case SizeColumn: return item.folder ? QString() : sizeText(item.size);
        case TypeColumn: return typeOf(item);
        case ModifiedColumn:
            // modified counts seconds since the epoch; zero shows blank.
            return item.modified ? QLocale().toString(QDateTime::fromSecsSinceEpoch(item.modified), QLocale::ShortFormat)
                                 : QString();
        }
    } else if (role == Qt::DecorationRole && index.column() == NameColumn) {
        return decoration(item, index.row());
    } else if (role == Qt::TextAlignmentRole && index.column() == SizeColumn) {
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant ShellFolderModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const headers[] = {"Name", "Size", "Type", "Modified"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(headers[section]) : QVariant();
}

Qt::ItemFlags ShellFolderModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid()) {
        flags |= Qt::ItemIsDragEnabled;
        // Folder rows take drops into themselves; the empty area takes drops only when the folder
        // has a file-system path.
        if (m_items.at(index.row()).folder)
            flags |= Qt::ItemIsDropEnabled;
    } else if (!m_path.isEmpty()) {
        flags |= Qt::ItemIsDropEnabled;
    }
    return flags;
}

bool ShellFolderModel::lessThan(const Item& a, const Item& b) const
{
    // Folders stay above files whichever way a column sorts.
    if (a.folder != b.folder)
        return a.folder;
    int order = 0;
    switch (m_sortColumn) {
    case SizeColumn: order = a.size < b.size ? -1 : (a.size > b.size ? 1 : 0); break;
    // Sorting by type calls typeOf, so it may describe rows that were never drawn, and a folder
    // that may hang can be asked for types off thread mid-sort.
    case TypeColumn: order = typeOf(a).compare(typeOf(b), Qt::CaseInsensitive); break;
    case ModifiedColumn: order = a.modified < b.modified ? -1 : (a.modified > b.modified ? 1 : 0); break;
    default: break;
    }
    // Ties fall back to the name, first case-insensitive and then case-sensitive, so "a" and "A"
    // keep a fixed order. The chosen direction applies to the ties as well.
    if (order == 0)
        order = a.name.compare(b.name, Qt::CaseInsensitive);
    if (order == 0)
        order = a.name.compare(b.name, Qt::CaseSensitive);
    return m_sortOrder == Qt::AscendingOrder ? order < 0 : order > 0;
}

void ShellFolderModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes, such as the selection and current item, are remembered by name before
    // the sort and mapped to their new rows after it.
    const QModelIndexList before = persistentIndexList();
    QList<QString> names;
    names.reserve(before.size());
    for (const QModelIndex& index : before)
        names.append(name(index.row()));
    // A stable sort keeps equal rows in their current order.
    std::stable_sort(m_items.begin(), m_items.end(), [this](const Item& a, const Item& b) { return lessThan(a, b); });
    m_namesStale = true;
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after.append(index(rowOfName(names.at(i)), before.at(i).column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QStringList ShellFolderModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list"), QStringLiteral("x-special/gnome-copied-files")};
}

QMimeData* ShellFolderModel::mimeData(const QModelIndexList& indexes) const
{
    QStringList paths;
    for (const QModelIndex& index : indexes) {
        if (index.column() != NameColumn)
            continue;
        const QString path = fullPath(m_items.at(index.row()));
        if (!path.isEmpty())
            paths.append(path);
    }
    // When no name-column index has a path, no mime data is offered.
    return paths.isEmpty() ? nullptr : ClipboardFileList::toMimeData(paths, false);
}

} // namespace platform

namespace platform {

bool ShellFolderModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int, int, const QModelIndex& parent)
{
    const QStringList paths = ClipboardFileList::fromMimeData(data);
    // A drop needs a file-system folder to land in; namespace and result folders refuse it.
    if (paths.isEmpty() || m_path.isEmpty())
        return false;
    QString target = m_path;
    // A drop onto a folder row targets that subfolder; a drop onto a file row or empty space
    // targets the shown folder.
    if (parent.isValid() && isFolder(parent.row()))
        target = m_path + name(parent.row()) + u'/';
    emit filesDropped(paths, target, action, LandedListFile::AsksOnLanding(data));
    // The host carries the operation out; nothing for the drag's source to remove.
    return false;
}

} // namespace platform
