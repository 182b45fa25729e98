#pragma once

#include <QString>
#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;

// The Favorites folder and the rules both favorites dialogs keep: every name stays one item inside
// it, and nothing is written outside it.
class cFavoritesFolder {
public:
    // The folder with a trailing "/"; empty when the shell gives none.
    static QString Path();
    // One item's name: not empty, not "." or "..", no "/" and no zero character.
    static bool IsValidName(const QString& name);
    // The path names the Favorites folder or something inside it (after "..", with links resolved).
    static bool Holds(const QString& path);
    // The shown name of an item: a favorite without its ".url".
    static QString ShownName(const QString& fileName);

    // Fills a tree with the Favorites folder as its root item, its folders below it (linked folders
    // are not followed) and, with favorites, the Internet shortcuts too, folders first; each item
    // holds its path (folders with a trailing "/") as its data. The item of selectPath, when there is
    // one, becomes current, else the root.
    static void FillTree(QTreeWidget* tree, bool favorites, const QString& selectPath = {});
    static QString PathOf(const QTreeWidgetItem* item);
    static bool IsFolderItem(const QTreeWidgetItem* item);

    // Asks the name of a new folder and makes it in folder; the new folder's path, or "" when the
    // user cancelled or the name was refused (with a warning).
    static QString AskNewFolder(const QString& folder);
    // The warning for a name that cannot be used.
    static void RefuseName(const QString& name);
};
