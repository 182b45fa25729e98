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
    endInsertRows();
    if (m_sortColumn >= 0)
        mergeTail(first);
}

void cFindResultModel::Clear()
{
    beginResetModel();
    m_results.clear();
    m_order.clear();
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
    std::inplace_merge(m_order.begin(), m_order.begin() + first, m_order.end(), less);
    QList<int> rowOf(m_results.size());
    for (int row = 0; row < m_order.size(); ++row)
        rowOf[m_order.at(row)] = row;
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i)
        after.append(index(rowOf.at(resultOf.at(i)), before.at(i).column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void cFindResultModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount)
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    mergeTail(0);
}

bool cFindResultModel::lessThan(int a, int b) const
{
    const FindResult& x = m_results.at(a);
    const FindResult& y = m_results.at(b);
    int order = 0;
    switch (m_sortColumn) {
    case FolderColumn: order = x.Folder.compare(y.Folder, Qt::CaseInsensitive); break;
    case SizeColumn: order = x.Size < y.Size ? -1 : x.Size > y.Size ? 1 : 0; break;
    case ModifiedColumn: order = x.Modified < y.Modified ? -1 : x.Modified > y.Modified ? 1 : 0; break;
    case TextColumn: order = x.Line.compare(y.Line, Qt::CaseInsensitive); break;
    default: break;
    }
    if (order == 0)
        order = x.Name.compare(y.Name, Qt::CaseInsensitive);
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
