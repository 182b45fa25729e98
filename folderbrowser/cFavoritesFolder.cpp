/*
 * Finds the Favorites folder through the shell and guards writes to it: a name must be one valid
 * item, and a path must lie inside after cleaning and resolving links. FillTree walks the folder
 * recursively into a tree whose items carry their paths under PathRole, and PathOf and
 * IsFolderItem read that data back. AskNewFolder chains the input box, both checks and mkdir, and
 * uses RefuseName for the shared warning.
 */
#include "folderbrowser/cFavoritesFolder.h"

#include "common/mmFile.h"
#include "platform/prompt/Prompt.h"
#include "platform/prompt/SystemMessageBox.h"
#include "platform/shell/FileTypes.h"
#include "platform/shell/ShellNamespace.h"
#include "platform/shell/ShellTypes.h"
#include "platform/ui/shell/SystemImageList.h"

#include <QDir>
#include <QFileInfo>
#include <QTreeWidget>

namespace {

constexpr int PathRole = Qt::UserRole;

QIcon iconOfPath(const QString& path)
{
    return platform::SystemImageList::icon(platform::FileTypes::iconIndexOfPath(path, false));
}

// Recursive: answers the item whose path equals selectPath, or null. A match found deeper replaces
// one at this level. Folder paths carry a trailing "/", so selectPath needs it too to match a
// folder.
QTreeWidgetItem* addChildren(QTreeWidgetItem* parent, const QString& folder, bool favorites, const QString& selectPath)
{
    QTreeWidgetItem* selected = nullptr;
    QDir::Filters filters = QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks;
    if (favorites)
        filters |= QDir::Files;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(filters, QDir::DirsFirst | QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& entry : entries) {
        // Only folders and Internet shortcuts get items; any other file the filter let through is
        // skipped.
        if (!entry.isDir() && !mmFile::IsUrlShortcut(entry.fileName()))
            continue;
        const QString path = entry.isDir() ? entry.filePath() + u'/' : entry.filePath();
        auto* item = new QTreeWidgetItem(parent, {cFavoritesFolder::ShownName(entry.fileName())});
        item->setData(0, PathRole, path);
        item->setIcon(0, iconOfPath(entry.filePath()));
        if (path == selectPath)
            selected = item;
        if (entry.isDir())
            if (QTreeWidgetItem* below = addChildren(item, path, favorites, selectPath))
                selected = below;
    }
    return selected;
}

} // namespace

QString cFavoritesFolder::Path()
{
    const QString path = platform::ShellNamespace::path(platform::ShellNamespace::specialFolder(platform::CSIDL_FAVORITES));
    return path.isEmpty() ? QString() : mmFile::AddTrailingSeparator(path);
}

bool cFavoritesFolder::IsValidName(const QString& name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') && !name.contains(QChar(0));
}

bool cFavoritesFolder::Holds(const QString& path)
{
    const QString favorites = QFileInfo(Path()).canonicalFilePath();
    // The deepest part that is there decides where the path really leads; a link that leads nowhere
    // counts as there (and has no real path), since writing to it would make its target.
    QString existing = QDir::cleanPath(path);
    // Walks up to the deepest existing part. With Favorites at /home/u/Fav, "/home/u/Fav/x/../new"
    // cleans to "/home/u/Fav/new", which is missing, so /home/u/Fav decides and the path is held.
    // "/home/u/Fav/../y" cleans to "/home/u/y" and is not held.
    while (!QFileInfo::exists(existing) && !QFileInfo(existing).isSymLink() && existing.contains(u'/'))
        existing = existing.left(existing.lastIndexOf(u'/'));
    const QString real = QFileInfo(existing).canonicalFilePath();
    // The "/" after favorites keeps a sibling such as "/home/u/Fav2" out; a dangling link has an
    // empty real path and is not held.
    return !favorites.isEmpty() && (real == favorites || real.startsWith(favorites + u'/'));
}

QString cFavoritesFolder::ShownName(const QString& fileName)
{
    // chopped(4) drops the four characters of ".url".
    return mmFile::IsUrlShortcut(fileName) ? fileName.chopped(4) : fileName;
}

void cFavoritesFolder::FillTree(QTreeWidget* tree, bool favorites, const QString& selectPath)
{
    tree->clear();
    const QString folder = Path();
    auto* root = new QTreeWidgetItem(tree, {QStringLiteral("Favorites")});
    root->setData(0, PathRole, folder);
    root->setIcon(0, iconOfPath(folder));
    QTreeWidgetItem* selected = addChildren(root, folder, favorites, selectPath);
    tree->expandAll();
    tree->setCurrentItem(selected ? selected : root);
}

QString cFavoritesFolder::PathOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, PathRole).toString() : QString();
}

bool cFavoritesFolder::IsFolderItem(const QTreeWidgetItem* item)
{
    return PathOf(item).endsWith(u'/');
}

QString cFavoritesFolder::AskNewFolder(const QString& folder)
{
    const std::optional<QString> name = platform::InputBox(QStringLiteral("Folder name:"), QStringLiteral("Create New Folder"));
    // A cancel or an empty name returns without any warning.
    if (!name || name->isEmpty())
        return {};
    const QString path = mmFile::AddTrailingSeparator(folder) + *name;
    // Both checks run before mkdir, on the very path mkdir would get, so no folder is made outside
    // Favorites.
    if (!IsValidName(*name) || !Holds(path)) {
        RefuseName(*name);
        return {};
    }
    // mkdir also fails when the name already exists, so an existing name gets this creation
    // warning.
    if (!QDir().mkdir(path)) {
        platform::SystemMessageBox(QStringLiteral("The folder '") + *name + QStringLiteral("' cannot be created."),
                                   QStringLiteral("Folvane"), platform::MB_OK | platform::MB_ICONWARNING);
        return {};
    }
    return path + u'/';
}

void cFavoritesFolder::RefuseName(const QString& name)
{
    platform::SystemMessageBox(QStringLiteral("The name '") + name + QStringLiteral("' cannot be used in Favorites."),
                               QStringLiteral("Folvane"), platform::MB_OK | platform::MB_ICONWARNING);
}
