#include "app/find/cFindResultModel.h"

#include "platform/browser/ShellFolderModel.h"
#include "platform/shell/FileTypes.h"
#include "platform/shell/SystemImageIndex.h"
#include "platform/ui/shell/SystemImageList.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <numeric>

cFindResultModel::cFindResultModel(QObject* parent) : QAbstractTableModel(parent)
{
}

void cFindResultModel::Append(const FindResults& results)
{
    if (results.isEmpty())
        return;
    const int first = int(m_results.size());
    beginInsertRows({}, first, first + int(results.size()) - 1);
    m_results.append(results);
    m_order.resize(m_results.size());
    std::iota(m_order.begin() + first, m_order.end(), first);
    makeKeys(first);
    endInsertRows();
    if (m_sortColumn >= 0)
        mergeTail(first);
}

void cFindResultModel::Clear()
{
    beginResetModel();
    m_results.clear();
    m_order.clear();
    m_nameKeys.clear();
    m_columnKeys.clear();
    endResetModel();
}

void cFindResultModel::mergeTail(int first)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QList<int> resultOf;
    for (const QModelIndex& index : before)
        resultOf.append(m_order.at(index.row()));
    const auto less = [this](int a, int b) { return lessThan(a, b); };
    std::stable_sort(m_order.begin() + first, m_order.end(), less);
    // Each new row finds its place by halving: a batch costs its size times the log of the list,
    // not a walk over the whole list. The second list is kept, so no batch allocates one.
    m_merged.clear();
    m_merged.reserve(m_order.size());
    auto from = m_order.cbegin();
    const auto oldEnd = m_order.cbegin() + first;
    for (auto next = oldEnd; next != m_order.cend(); ++next) {
        const auto at = std::upper_bound(from, oldEnd, *next, less);
        m_merged.append(from, at);
        m_merged.append(*next);
        from = at;
    }
    m_merged.append(from, oldEnd);
    m_order.swap(m_merged);
    // The few rows the view holds on to (current, selected) move with their results.
    QHash<int, int> rowOf;
    for (const int result : std::as_const(resultOf))
        rowOf.insert(result, -1);
    for (int row = 0; row < m_order.size() && !rowOf.isEmpty(); ++row) {
        const auto at = rowOf.find(m_order.at(row));
        if (at != rowOf.end())
            at.value() = row;
    }
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i)
        after.append(index(rowOf.value(resultOf.at(i)), before.at(i).column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QString cFindResultModel::keyOf(const FindResult& result, int column) const
{
    switch (column) {
    case NameColumn: return result.Name.toCaseFolded();
    case FolderColumn: return result.Folder.toCaseFolded();
    case TextColumn: return result.Line.toCaseFolded();
    default: return {};
    }
}

void cFindResultModel::makeKeys(int first)
{
    const bool columnKeys = m_sortColumn == FolderColumn || m_sortColumn == TextColumn;
    m_nameKeys.resize(m_results.size());
    m_columnKeys.resize(columnKeys ? m_results.size() : 0);
    for (int i = first; i < m_results.size(); ++i) {
        m_nameKeys[i] = keyOf(m_results.at(i), NameColumn);
        if (columnKeys)
            m_columnKeys[i] = keyOf(m_results.at(i), m_sortColumn);
    }
}

void cFindResultModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    makeKeys(0);
    mergeTail(0);
}

bool cFindResultModel::lessThan(int a, int b) const
{
    const FindResult& x = m_results.at(a);
    const FindResult& y = m_results.at(b);
    int order = 0;
    switch (m_sortColumn) {
    case FolderColumn:
    case TextColumn: order = m_columnKeys.at(a).compare(m_columnKeys.at(b)); break;
    case SizeColumn: order = x.Size < y.Size ? -1 : x.Size > y.Size ? 1 : 0; break;
    case ModifiedColumn: order = x.Modified < y.Modified ? -1 : x.Modified > y.Modified ? 1 : 0; break;
    default: break;
    }
    if (order == 0)
        order = m_nameKeys.at(a).compare(m_nameKeys.at(b));
    if (order == 0)
        order = x.Folder.compare(y.Folder);
    return m_sortOrder == Qt::AscendingOrder ? order < 0 : order > 0;
}

int cFindResultModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_order.size());
}

int cFindResultModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant cFindResultModel::icon(const FindResult& result) const
{
    if (result.IsFolder)
        return platform::SystemImageList::icon(platform::SystemImageIndex::Folder);
    // By the name alone, once per extension: a hundred thousand rows never read their files.
    const qsizetype dot = result.Name.lastIndexOf(u'.');
    const QString suffix = dot > 0 ? result.Name.mid(dot).toLower() : QString();
    auto at = m_iconOfSuffix.find(suffix);
    if (at == m_iconOfSuffix.end())
        at = m_iconOfSuffix.insert(suffix, platform::FileTypes::iconIndexOfPath(QStringLiteral("x") + suffix, true));
    return platform::SystemImageList::icon(at.value());
}

QVariant cFindResultModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_order.size())
        return {};
    const FindResult& result = Result(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case NameColumn: return result.Name;
        case FolderColumn: return result.Folder;
        case SizeColumn: return result.IsFolder ? QString() : platform::ShellFolderModel::sizeText(quint64(result.Size));
        case ModifiedColumn:
            return result.Modified ? QLocale::system().toString(QDateTime::fromSecsSinceEpoch(result.Modified), QLocale::ShortFormat)
                                   : QString();
        case TextColumn: return result.Line;
        default: return {};
        }
    case Qt::DecorationRole:
        return index.column() == NameColumn ? icon(result) : QVariant();
    case Qt::TextAlignmentRole:
        return index.column() == SizeColumn ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case Qt::ToolTipRole:
        return index.column() == TextColumn ? QVariant(result.Line) : QVariant(result.Path());
    case MatchStartRole:
        return result.MatchStart;
    case MatchLengthRole:
        return result.MatchLength;
    default:
        return {};
    }
}

QVariant cFindResultModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const headers[] = {"Name", "In Folder", "Size", "Modified", "Text"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(headers[section]) : QVariant();
}
