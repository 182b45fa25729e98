#pragma once

#include "platform/shell/ItemIdList.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

namespace platform {

// A file or folder a search found, as it was when found.
struct SearchResultItem {
    QByteArray path;        // absolute
    bool folder = false;
    quint64 size = 0;
    qint64 modified = 0;    // seconds since 1970 UTC
};

// Search results shown in a panel: each list a virtual folder of the Desktop whose items are files
// and folders from anywhere. An item is named by its path below the deepest folder that holds
// them all (the base folder), so the panel's operations, which take names relative to one folder,
// work on them as on any folder's. The latest lists are kept for the life of the program; an
// older one lists as empty.
class SearchResultFolders {
public:
    static constexpr int Kept = 10;

    // Keeps the list; the folder that shows it.
    static ItemIdList add(const QString& title, const QList<SearchResultItem>& items);
    // A folder made by add (the list itself, not one of its items).
    static bool isResultFolder(const ItemIdList& list);
    static QString title(const ItemIdList& folder);
    // With its trailing "/"; empty for a list that is no longer kept.
    static QString baseFolder(const ItemIdList& folder);
    static QList<SearchResultItem> items(const ItemIdList& folder);
    // An item's name in its list: its path below the base folder.
    static QString nameOf(const ItemIdList& folder, const QByteArray& path);
    // Paths deleted or moved away (and what lay in them) leave every list.
    static void forget(const QSet<QByteArray>& gone);

    // "::{E17D4FC0-5564-11D1-83F2-00A0C90DC849}\7" for the list numbered 7, and back.
    static QString parsingName(const ItemIdList& folder);
    static ItemIdList parse(const QString& text);
};

} // namespace platform
