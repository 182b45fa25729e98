/*
 * Keeps a lazily grown tree of remote folders, the file list of the chosen folder and the address
 * box in step. Folder nodes are registered in m_nodes by their key, a remote path, and a node not
 * yet listed carries one blank placeholder child so that it shows an expander. Expanding a node
 * asks the listing source to list that folder. When the reply wait runs the continuation, the
 * listing's subfolders become nodes. Opening a folder then changes into it on the server, fills
 * the file list and shows its address. Each continuation finds its node again by key, because the
 * tree may have been rebuilt in the meantime.
 */
#include "ftp/FtpRemoteTree.h"

#include "ftp/FtpAccountFields.h"
#include "ftp/FtpReplyWait.h"
#include "ftp/engine/FtpListingSource.h"
#include "ftp/engine/cFTPList.h"
#include "ftp/engine/mFTPMain.h"

#include <QApplication>
#include <QComboBox>
#include <QFileIconProvider>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QPainter>
#include <QSet>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>
#include <vector>

namespace {

// The shortcut overlay: a small arrow in the lower left corner of the icon.
QIcon withShortcutOverlay(const QIcon& icon)
{
    // The icon is drawn at 32x32 and the arrow fills a 14x14 white square at (0,18), so it ends
    // exactly at the bottom edge (18+14=32).
    QPixmap pixmap = icon.pixmap(32, 32);
    QPainter painter(&pixmap);
    const QPixmap arrow = QApplication::style()->standardIcon(QStyle::SP_ArrowForward).pixmap(14, 14);
    painter.fillRect(QRect(0, 18, 14, 14), Qt::white);
    painter.drawPixmap(0, 18, arrow);
    return QIcon(pixmap);
}

bool isPlaceholder(const QTreeWidgetItem* node)
{
    // This matches what addPlaceholder makes: a single-space text and no key data. Folder nodes
    // made by addFolderNode carry their key in KeyRole.
    return node->data(0, FtpRemoteTree::KeyRole).toString().isEmpty() && node->text(0) == QLatin1String(" ");
}

} // namespace

FtpRemoteTree::FtpRemoteTree(FtpListingSource& source, FtpReplyWait& wait, QTreeWidget* tree, QTreeWidget* list,
                             QComboBox* address, QObject* parent)
    : QObject(parent)
    , m_source(source)
    , m_wait(wait)
    , m_tree(tree)
    , m_list(list)
    , m_address(address)
{
    // Folder icons are fetched once here; file icons are fetched per extension in fileIcon and
    // cached there.
    const QFileIconProvider icons;
    m_folderIcon = icons.icon(QFileIconProvider::Folder);
    m_openFolderIcon = QApplication::style()->standardIcon(QStyle::SP_DirOpenIcon);
}

void FtpRemoteTree::Clear()
{
    // m_nodes is emptied together with the tree because clearing the tree deletes the items it
    // points to. Without this, NodeFor would return dangling pointers.
    m_nodes.clear();
    m_tree->clear();
    m_list->clear();
    m_address->clear();
}

QIcon FtpRemoteTree::fileIcon(const QString& name, QString& typeName)
{
    // dot > 0 skips a leading dot, so '.profile' has no extension while 'a.TXT' gives 'txt'. The
    // empty extension is cached like any other.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot > 0 ? name.mid(dot + 1).toLower() : QString();
    auto found = m_fileIcons.find(extension);
    if (found == m_fileIcons.end()) {
        static const QMimeDatabase mimes;
        // The type is looked up from the made-up name 'x.<ext>' and matched by extension only. The
        // icon falls back from the theme icon to the generic icon and then to the plain file icon.
        // The type's comment becomes the Type column text.
        const QMimeType type = mimes.mimeTypeForFile(QStringLiteral("x.") + extension, QMimeDatabase::MatchExtension);
        const QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName(),
                                            QFileIconProvider().icon(QFileIconProvider::File)));
        found = m_fileIcons.insert(extension, {icon, type.comment()});
    }
    typeName = found->second;
    return found->first;
}

// Painted once per icon: listings can hold thousands of links.
QIcon FtpRemoteTree::linkIcon(const QIcon& icon)
{
    // The cache is keyed by the source icon's cacheKey, so each distinct icon is overlaid only
    // once.
    auto found = m_linkIcons.find(icon.cacheKey());
    if (found == m_linkIcons.end())
        found = m_linkIcons.insert(icon.cacheKey(), withShortcutOverlay(icon));
    return *found;
}

// Returns false when node is null or the source has no listing for its key. The list is cleared
// before that check, so a failed call leaves the list empty.
bool FtpRemoteTree::FillFileList(QTreeWidgetItem* node)
{
    emit Status(QStringLiteral("Loading Files and Folders. Wait a Second..."));
    // The folder type name is fetched once and reused for every folder row after that.
    if (m_folderType.isEmpty())
        m_folderType = QMimeDatabase().mimeTypeForName(QStringLiteral("inode/directory")).comment();
    m_list->clear();
    const cFTPList* listing = node ? m_source.Listing(node->data(0, KeyRole).toString()) : nullptr;
    if (!listing)
        return false;
    const int count = listing->FileNumb();
    QList<QTreeWidgetItem*> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Status is reported every tenth entry: for 25 entries it shows 0, 10 and 20.
        if (i % 10 == 0)
            emit Status(QStringLiteral("Processing %1/%2 files and folders").arg(i).arg(count));
        const TFILE file = listing->Entry(i);
        const bool folder = file.bFolder;
        QString typeName = m_folderType;
        QIcon icon = folder ? m_folderIcon : fileIcon(file.FileName, typeName);
        if (!file.FileLink.isEmpty())
            icon = linkIcon(icon);
        // The columns are name, size, type, date and attributes. KeyRole 'L<i>' marks list rows
        // apart from tree keys, and EntryRole keeps the listing index that FtpShellLink reads back
        // for the selection. TagRole is '0' for folders and '1' for files, which groups folders
        // apart from files when sorting.
        auto* item = new QTreeWidgetItem({file.FileName, file.FileSize, typeName, file.FileDate, file.FileAttr});
        item->setData(0, KeyRole, QStringLiteral("L%1").arg(i));
        item->setData(0, EntryRole, i);
        item->setData(0, TagRole, folder ? QStringLiteral("0") : QStringLiteral("1"));
        item->setIcon(0, icon);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(3, Qt::AlignCenter);
        items.append(item);
    }
    m_list->addTopLevelItems(items);
    // SortByColumn flips m_ascending before sorting, so resetting it to false here makes the first
    // sort ascending by column 1, the name column.
    m_ascending = false;
    SortByColumn(1);
    m_list->setFocus();
    emit Status(QStringLiteral("Done"));
    emit Status(QStringLiteral("%1 files or folders").arg(count));
    return true;
}

// column is 1-based: 1 to 5 map to text columns 0 to 4 (clamped), and column 2 (size) sorts by
// number. Each call reverses the direction of the previous call, whatever the column.
void FtpRemoteTree::SortByColumn(int column)
{
    emit Status(QStringLiteral("Sorting Files and Folders. Wait a Second..."));
    m_ascending = !m_ascending;
    // Rows are taken out of the widget and put back in sorted order.
    const QList<QTreeWidgetItem*> taken = m_list->invisibleRootItem()->takeChildren();
    // Each row's key is made once, not at every comparison.
    using Keyed = std::pair<std::pair<QString, QString>, QTreeWidgetItem*>;
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(taken.size()));
    for (QTreeWidgetItem* item : taken) {
        const QString tag = item->data(0, TagRole).toString();
        if (column == 2)
            keyed.push_back({{tag, QStringLiteral("%1").arg(std::max<qint64>(0, mFTPMain::SizeFromText(item->text(1))), 19, 10, QLatin1Char('0'))}, item});
        else
            keyed.push_back({{tag, item->text(std::clamp(column - 1, 0, 4))}, item});
    }
    const bool ascending = m_ascending;
    // The tag comes first in the key, so folders ('0') come before files ('1') when ascending and
    // after them when descending. stable_sort keeps the listing order among equal keys.
    std::stable_sort(keyed.begin(), keyed.end(), [ascending](const Keyed& a, const Keyed& b) {
        return ascending ? a.first < b.first : b.first < a.first;
    });
    QList<QTreeWidgetItem*> items;
    items.reserve(taken.size());
    for (const Keyed& row : keyed)
        items.append(row.second);
    m_list->addTopLevelItems(items);
    emit Status(QStringLiteral("Sorted"));
}

QTreeWidgetItem* FtpRemoteTree::addFolderNode(QTreeWidgetItem* parent, const QString& key, const QString& text, bool link)
{
    // A null parent makes a top-level node. Inserting under an existing key replaces the earlier
    // entry in m_nodes.
    auto* node = parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(m_tree, {text});
    node->setData(0, KeyRole, key);
    node->setIcon(0, link ? linkIcon(m_folderIcon) : m_folderIcon);
    m_nodes.insert(key, node);
    return node;
}

void FtpRemoteTree::addPlaceholder(QTreeWidgetItem* node)
{
    // The blank child lets Qt show an expander on a folder that has not been listed yet;
    // ExpandNode deletes it before listing.
    new QTreeWidgetItem(node, {QStringLiteral(" ")});
}

void FtpRemoteTree::addChildren(QTreeWidgetItem* node, const QString& key)
{
    // Only folders become nodes, and a null listing adds nothing.
    const cFTPList* listing = m_source.Listing(key);
    // The keys already in the tree, gathered once: a folder of many folders is not scanned per entry.
    QSet<QString> known;
    for (int i = 0; i < node->childCount(); ++i)
        known.insert(node->child(i)->data(0, KeyRole).toString());
    for (int i = 0; listing && i < listing->FileNumb(); ++i) {
        if (!listing->IsFolder(i) || known.contains(listing->Path(i)))
            continue;
        known.insert(listing->Path(i));
        addPlaceholder(addFolderNode(node, listing->Path(i), listing->FileName(i), listing->IsLink(i)));
    }
}

void FtpRemoteTree::ExpandNode(QTreeWidgetItem* node, Done done)
{
    // A missing callback becomes a no-op, so every path below can call done without checking.
    if (!done)
        done = [](bool) {};
    // With no tree ready or no node there is nothing to list, and that still counts as success.
    if (!m_source.TreeReady() || !node) {
        done(true);
        return;
    }
    const QString key = node->data(0, KeyRole).toString();
    emit Status(QStringLiteral("Changing folder to '%1%2' Wait a second...").arg(m_host, key));
    // The selection is kept by key, not by pointer, so it can be restored after the tree changes.
    const QString selected = m_tree->currentItem() ? m_tree->currentItem()->data(0, KeyRole).toString() : QString();
    // A node with a placeholder is listed after the placeholder is deleted. A node whose key is
    // contained in the start folder and that has two or more children is not listed again. Other
    // nodes with children are listed again, and addChildren skips keys it already has. A node with
    // no children is not listed.
    bool list = node->childCount() > 0;
    if (list && isPlaceholder(node->child(0)))
        delete node->child(0);
    else if (m_source.StartFolder().contains(key) && node->childCount() >= 2)
        list = false;
    // end sorts the expanded node's children by name and restores the earlier selection. Both are
    // looked up by key, since the items may be gone by then.
    auto end = [this, key, selected, done](bool ok) {
        emit Status(QStringLiteral("Done"));
        if (QTreeWidgetItem* expanded = NodeFor(key))
            expanded->sortChildren(0, Qt::AscendingOrder);
        if (QTreeWidgetItem* was = NodeFor(selected))
            m_tree->setCurrentItem(was);
        done(ok);
    };
    if (!list) {
        end(true);
        return;
    }
    // This runs when the listing operation ends. If the node was removed meanwhile, done gets
    // false.
    m_wait.Then(m_source.ListFolder(key), [this, key, end](const common::Status& status) {
        QTreeWidgetItem* listed = NodeFor(key);
        if (status.ok() && listed)
            addChildren(listed, key);
        end(status.ok() && listed);
    });
}

void FtpRemoteTree::OpenFolderNode(const QString& path, bool expanded, QTreeWidgetItem* node, Done done)
{
    // Given a node, it is expanded and then entered. Without a node, an empty path succeeds
    // without doing anything; otherwise the path is first walked from the root.
    if (!done)
        done = [](bool) {};
    if (!node) {
        if (path.isEmpty()) {
            done(true);
            return;
        }
        FindNodeByPath(path, [this, expanded, done](QTreeWidgetItem* found) {
            if (!found)
                done(false);
            else
                changeInto(found->data(0, KeyRole).toString(), expanded, done);
        });
        return;
    }
    const QString key = node->data(0, KeyRole).toString();
    ExpandNode(node, [this, key, expanded, done](bool ok) {
        if (!ok)
            done(false);
        else
            changeInto(key, expanded, done);
    });
}

// The server changes into the folder; then the file list shows it and the tree selects it.
void FtpRemoteTree::changeInto(const QString& key, bool expanded, Done done)
{
    m_wait.Then(m_source.ChangeFolder(key), [this, key, expanded, done](const common::Status& status) {
        QTreeWidgetItem* node = NodeFor(key);
        if (!status.ok() || !node || !FillFileList(node)) {
            done(false);
            return;
        }
        ShowAddress(key);
        m_tree->setCurrentItem(node);
        // Signals are blocked so that setting the expanded state emits no expand or collapse
        // signals from the tree.
        const QSignalBlocker quiet(m_tree);
        node->setExpanded(expanded);
        done(true);
    });
}

void FtpRemoteTree::FindNodeByPath(const QString& path, std::function<void(QTreeWidgetItem*)> found)
{
    // The walk starts at the first top-level item, the host node.
    QTreeWidgetItem* root = m_tree->topLevelItemCount() > 0 ? m_tree->topLevelItem(0) : nullptr;
    // Backslashes count as slashes and empty parts are dropped: '\pub//docs/' gives ['pub',
    // 'docs'].
    const QStringList parts = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    findPart(root, parts, std::move(found));
}

// One part of the path: the child of that name, expanded (listed), and then the rest below it.
void FtpRemoteTree::findPart(QTreeWidgetItem* node, QStringList parts, std::function<void(QTreeWidgetItem*)> found)
{
    // When no parts remain, the current node is the result; a null node yields null.
    if (!node || parts.isEmpty()) {
        found(node);
        return;
    }
    const QString part = parts.takeFirst();
    QTreeWidgetItem* child = nullptr;
    for (int i = 0; i < node->childCount() && !child; ++i) {
        // Names match without regard to case, and the first match wins.
        if (node->child(i)->text(0).compare(part, Qt::CaseInsensitive) == 0)
            child = node->child(i);
    }
    if (!child) {
        found(nullptr);
        return;
    }
    const QString key = child->data(0, KeyRole).toString();
    // Each part is listed before the walk goes deeper, so its children exist when the next part is
    // looked for.
    ExpandNode(child, [this, key, parts, found](bool ok) {
        QTreeWidgetItem* expanded = NodeFor(key);
        if (!ok || !expanded)
            found(nullptr);
        else
            findPart(expanded, parts, found);
    });
}

void FtpRemoteTree::BuildInitialTree(Done done)
{
    // Clearing first leaves no stale keys or items from an earlier connection.
    Clear();
    QTreeWidgetItem* node = addFolderNode(nullptr, QStringLiteral("/"), m_host, false);
    node->setIcon(0, QFileIconProvider().icon(QFileIconProvider::Computer));
    QString key = QStringLiteral("/");
    // Each piece of the start folder becomes a nested node keyed by the path so far: 'pub/docs'
    // gives '/', '/pub/' and '/pub/docs/'. Only the deepest node gets a placeholder.
    const QStringList pieces = m_source.StartFolder().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& piece : pieces) {
        key += piece + QLatin1Char('/');
        node = addFolderNode(node, key, piece, false);
    }
    addPlaceholder(node);
    // The deepest node is listed, entered and shown expanded.
    OpenFolderNode(QString(), true, node, std::move(done));
}

void FtpRemoteTree::forget(QTreeWidgetItem* node)
{
    const QString key = node->data(0, KeyRole).toString();
    // The entry is removed only while the map still points at this item, so a newer node
    // registered under the same key stays.
    if (m_nodes.value(key) == node)
        m_nodes.remove(key);
}

void FtpRemoteTree::RemoveSubtree(QTreeWidgetItem* node)
{
    // Depth-first: each child's subtree goes before the child. The child's cached listing and map
    // entry are dropped before the item is deleted. The node itself stays.
    while (node->childCount() > 0) {
        QTreeWidgetItem* child = node->child(0);
        RemoveSubtree(child);
        m_source.DropListing(child->data(0, KeyRole).toString());
        forget(child);
        delete child;
    }
}

bool FtpRemoteTree::RefreshFolder(Done done)
{
    if (!done)
        done = [](bool) {};
    emit Status(QStringLiteral("Refreshing..."));
    QTreeWidgetItem* node = m_tree->currentItem();
    if (!m_source.IsConnected() || !node) {
        done(false);
        return false;
    }
    {
        const QSignalBlocker quiet(m_tree);
        // The node is collapsed with signals blocked, before its children are deleted.
        node->setExpanded(false);
    }
    RemoveSubtree(node);
    // The node's own listing is dropped as well and a placeholder is put back, so OpenFolderNode
    // lists the folder anew.
    m_source.DropListing(node->data(0, KeyRole).toString());
    addPlaceholder(node);
    OpenFolderNode(QString(), true, node, [this, done](bool ok) {
        emit Status(QStringLiteral("Done"));
        done(ok);
    });
    // true only means the refresh started; done reports how it ended.
    return true;
}

bool FtpRemoteTree::GoUp(Done done)
{
    QTreeWidgetItem* node = m_tree->currentItem();
    if (!node || !node->parent())
        return false;
    // The parent is expanded, which lists it again, and then entered.
    OpenFolderNode(QString(), true, node->parent(), std::move(done));
    return true;
}

void FtpRemoteTree::SetHost(const QString& host, FtpProtocol protocol, int port)
{
    m_host = host;
    m_addressStart = protocol == FtpProtocol::Sftp ? QStringLiteral("sftp://") : QStringLiteral("ftp://");
    m_addressStart += host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    if (port > 0 && port != FtpAccountFields::DefaultPort(protocol))
        m_addressStart += QLatin1Char(':') + QString::number(port);
}

void FtpRemoteTree::ShowAddress(const QString& key)
{
    const QString address = m_addressStart + key;
    int index = m_address->findText(address, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0) {
        m_address->addItem(address);
        // The list is kept sorted. The index is searched again because sorting moves the new
        // entry.
        m_address->model()->sort(0);
        index = m_address->findText(address, Qt::MatchExactly | Qt::MatchCaseSensitive);
    }
    m_address->setCurrentIndex(index);
    // The cursor goes to the end so that the end of a long path stays visible.
    if (QLineEdit* edit = m_address->lineEdit())
        edit->setCursorPosition(int(address.size()));
}

bool FtpRemoteTree::OpenTypedAddress(const QString& text)
{
    if (text.isEmpty())
        return false;
    QString path = text;
    // What follows the host is the folder ("ftp://" or "sftp://", any case, before it).
    const qsizetype scheme = path.indexOf(QLatin1String("://"));
    if (scheme >= 0)
        path.remove(0, scheme + 3);
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return false;
    // The host part is ignored; the path is walked from the tree's root.
    OpenFolderNode(path.mid(slash), true, nullptr);
    return true;
}

bool FtpRemoteTree::OpenListFolder(const QString& name)
{
    QTreeWidgetItem* node = m_tree->currentItem();
    // The name must match exactly, including case, and only children already in the tree can be
    // opened.
    for (int i = 0; node && i < node->childCount(); ++i) {
        if (node->child(i)->text(0) == name) {
            OpenFolderNode(QString(), true, node->child(i));
            return true;
        }
    }
    return false;
}
