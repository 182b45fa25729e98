/*
 * Keeps the latest search result lists in one process-wide map keyed by increasing numbers, at
 * most Kept of them. add stores a list together with its base folder and returns a one-item folder
 * id whose data is the number as text. The lookups go through listOf and fall back to a default
 * title, an empty base and no items once a list has been evicted. nameOf strips the base to give
 * names relative to one folder. forget prunes items whose path, or a folder above it, is reported
 * gone.
 */
#include "platform/shell/SearchResultFolders.h"

#include "platform/core/FileName.h"

#include <QMap>

namespace platform {

namespace {

const QString ParsingPrefix = QStringLiteral("::{E17D4FC0-5564-11D1-83F2-00A0C90DC849}\\");

struct ResultList {
    QString title;
    QByteArray base;
    QList<SearchResultItem> items;
};

// The deepest folder every path lies in, with its trailing "/".
QByteArray commonFolder(const QList<SearchResultItem>& items)
{
    if (items.isEmpty())
        return "/";
    // Starts from the first item's folder and drops one trailing component at a time until every
    // path starts with it. Example: "/a/b/x" and "/a/c/y" begin at "/a/b/" and shrink to "/a/".
    QByteArray base = items.first().path.left(items.first().path.lastIndexOf('/') + 1);
    for (const SearchResultItem& item : items) {
        while (base.size() > 1 && !item.path.startsWith(base))
            base = base.left(base.lastIndexOf('/', base.size() - 2) + 1);
    }
    // A first path with no "/" leaves the base empty, which becomes "/".
    return base.isEmpty() ? QByteArray("/") : base;
}

struct Lists {
    static Lists& instance()
    {
        // Created on first use and shared by every call.
        static Lists lists;
        return lists;
    }

    QMap<int, ResultList> kept;
    // Only grows, so a number handed out is never given to a later list, even after eviction.
    int last = 0;
};

const ResultList* listOf(const ItemIdList& folder)
{
    if (!SearchResultFolders::isResultFolder(folder))
        return nullptr;
    const Lists& lists = Lists::instance();
    // Data that is not a number converts to 0, which no list has because numbering starts at 1.
    const auto at = lists.kept.constFind(folder.last().data.toInt());
    return at == lists.kept.cend() ? nullptr : &at.value();
}

} // namespace

ItemIdList SearchResultFolders::add(const QString& title, const QList<SearchResultItem>& items)
{
    Lists& lists = Lists::instance();
    const int number = ++lists.last;
    lists.kept.insert(number, {title, commonFolder(items), items});
    // QMap iterates in key order, so begin() is the oldest list. Example: adding the eleventh list
    // evicts number 1.
    while (lists.kept.size() > Kept)
        lists.kept.erase(lists.kept.begin());
    return ItemIdList::fromItem(ItemKind::SearchResults, QByteArray::number(number));
}

bool SearchResultFolders::isResultFolder(const ItemIdList& list)
{
    return !list.isNull() && !list.isDesktop() && list.last().kind == ItemKind::SearchResults;
}

QString SearchResultFolders::title(const ItemIdList& folder)
{
    const ResultList* list = listOf(folder);
    return list ? list->title : QStringLiteral("Search Results");
}

QString SearchResultFolders::baseFolder(const ItemIdList& folder)
{
    const ResultList* list = listOf(folder);
    return list ? DecodeFileName(list->base) : QString();
}

QList<SearchResultItem> SearchResultFolders::items(const ItemIdList& folder)
{
    const ResultList* list = listOf(folder);
    return list ? list->items : QList<SearchResultItem>();
}

QString SearchResultFolders::nameOf(const ItemIdList& folder, const QByteArray& path)
{
    const ResultList* list = listOf(folder);
    const bool below = list && path.startsWith(list->base);
    // A path outside the base, or one whose list is gone, is named by its last component alone.
    return DecodeFileName(below ? path.mid(list->base.size()) : path.mid(path.lastIndexOf('/') + 1));
}

void SearchResultFolders::forget(const QSet<QByteArray>& gone)
{
    for (ResultList& list : Lists::instance().kept) {
        list.items.removeIf([&](const SearchResultItem& item) {
            // The item itself, or a folder it lay in.
            QByteArray path = item.path;
            // Walks up one component at a time: "/a/b/c" tests "/a/b/c", "/a/b" and "/a", then
            // stops at "". The item goes if any of these is in gone.
            while (!path.isEmpty() && !gone.contains(path))
                path.truncate(path.lastIndexOf('/'));
            return !path.isEmpty();
        });
    }
}

QString SearchResultFolders::parsingName(const ItemIdList& folder)
{
    return isResultFolder(folder) ? ParsingPrefix + QString::fromLatin1(folder.last().data) : QString();
}

ItemIdList SearchResultFolders::parse(const QString& text)
{
    if (!text.startsWith(ParsingPrefix, Qt::CaseInsensitive))
        return {};
    bool ok = false;
    // Takes any whole number after the prefix, without checking that the list is still kept.
    // Lookups on an evicted number give the defaults.
    const int number = text.mid(ParsingPrefix.size()).toInt(&ok);
    return ok ? ItemIdList::fromItem(ItemKind::SearchResults, QByteArray::number(number)) : ItemIdList();
}

} // namespace platform
