/*
 * Feeds the find window's table from batches of results. Append gathers them in m_pending, and a
 * single-shot timer hands them to insert, which adds rows at the end; when a sort column is set,
 * mergeTail then moves those rows into place. Rows are indexes into m_results through m_order, so
 * a sort rewrites m_order and the view's persistent indexes, never the results. makeKeys builds
 * sort keys once per result: m_nameKeys always, for breaking ties, and m_keys only while a column
 * is sorted. Clear stops the timer and drops pending and shown results alike.
 */
#include "app/find/cFindResultModel.h"

#include "platform/browser/ShellFolderModel.h"
#include "platform/shell/FileTypes.h"
#include "platform/shell/SystemImageIndex.h"
#include "platform/ui/shell/SystemImageList.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <numeric>
#include <utility>

namespace {

constexpr int ShortList = 20000;   // rows a view lays out again in no time
constexpr int LongListMs = 250;    // per ShortList rows: the view's layout grows with the list
constexpr int LongestWaitMs = 1000;

// How long a batch waits for the next ones: a view lays out every row again after each change, so
// the longer the list, the fewer times a second it takes that cost.
int flushDelay(qsizetype rows)
{
    // With 10000 rows shown the wait is 0 (at once). With 50000 it is 250 * (50000 / 20000) = 500
    // ms. With 100000 it would be 250 * 5 = 1250 ms, held to 1000.
    return rows < ShortList ? 0 : int(std::min<qsizetype>(LongestWaitMs, LongListMs * (rows / ShortList)));
}

} // namespace

cFindResultModel::cFindResultModel(QObject* parent) : QAbstractTableModel(parent)
{
    // Single-shot: the first batch starts the wait, and batches after it join m_pending until the
    // timer fires once.
    m_flush.setSingleShot(true);
    connect(&m_flush, &QTimer::timeout, this, &cFindResultModel::Flush);
}

void cFindResultModel::Append(const FindResults& results)
{
    if (results.isEmpty())
        return;
    m_pending += results;
    // The wait is chosen when the first pending batch arrives, from the rows already shown rather
    // than those waiting. Later batches do not restart it.
    if (!m_flush.isActive())
        m_flush.start(flushDelay(m_order.size()));
}

void cFindResultModel::Flush()
{
    // When Flush is called directly, this keeps the timer from firing again later for nothing.
    m_flush.stop();
    // Leaves m_pending empty, so the next Append starts a new wait.
    insert(std::exchange(m_pending, {}));
}

void cFindResultModel::insert(const FindResults& results)
{
    if (results.isEmpty())
        return;
    const int first = int(m_results.size());
    // New rows first appear at the end in arrival order. With a sort set, mergeTail then moves
    // them in a separate layout change.
    beginInsertRows({}, first, first + int(results.size()) - 1);
    m_results.append(results);
    m_order.resize(m_results.size());
    // The new rows point at their own results: with 3 rows shown and 2 added, m_order gains 3 and
    // 4.
    std::iota(m_order.begin() + first, m_order.end(), first);
    // Keys are made for the new results only; earlier ones keep theirs.
    makeKeys(first);
    endInsertRows();
    if (m_sortColumn >= 0)
        mergeTail(first);
}

void cFindResultModel::Clear()
{
    beginResetModel();
    m_flush.stop();
    m_pending.clear();
    m_results.clear();
    m_order.clear();
    m_nameKeys.clear();
    m_keys.clear();
    endResetModel();
}

void cFindResultModel::mergeTail(int first)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes are read before m_order changes, each noted by the result it shows, so
    // keepHeldRows can find that result's new row.
    const QModelIndexList held = persistentIndexList();
    QList<int> resultOf;
    for (const QModelIndex& index : held)
        resultOf.append(m_order.at(index.row()));
    // Placed copies a key's two numbers next to its result, so most comparisons read a contiguous
    // vector rather than the QStrings in m_keys.
    const auto place = [this](int result) {
        const SortKey& key = m_keys.at(result);
        return Placed{{key.head[0], key.head[1]}, result};
    };
    const auto before = [this](const Placed& x, const Placed& y) { return placedBefore(x, y); };
    m_old.clear();
    m_new.clear();
    // Rows before first are already in order, so only the tail is sorted. sort passes 0, so every
    // row lands in m_new and the whole list is sorted.
    for (int row = 0; row < m_order.size(); ++row)
        (row < first ? m_old : m_new).push_back(place(m_order.at(row)));
    // The sort is stable, so equal keys keep arrival order; on a tie, merge also takes old rows
    // before new ones.
    std::stable_sort(m_new.begin(), m_new.end(), before);
    m_merged.resize(std::size_t(m_order.size()));
    std::merge(m_old.begin(), m_old.end(), m_new.begin(), m_new.end(), m_merged.begin(), before);
    for (std::size_t row = 0; row < m_merged.size(); ++row)
        m_order[qsizetype(row)] = m_merged[row].result;
    keepHeldRows(held, resultOf);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// The few rows the view holds on to (current, selected) move with their results.
void cFindResultModel::keepHeldRows(const QModelIndexList& held, const QList<int>& resultOf)
{
    QHash<int, int> rowOf;
    // Each held result starts at -1, and the scan over m_order writes its new row.
    for (const int result : resultOf)
        rowOf.insert(result, -1);
    for (int row = 0; row < m_order.size() && !rowOf.isEmpty(); ++row) {
        const auto at = rowOf.find(m_order.at(row));
        if (at != rowOf.end())
            at.value() = row;
    }
    QModelIndexList after;
    for (qsizetype i = 0; i < held.size(); ++i)
        after.append(index(rowOf.value(resultOf.at(i)), held.at(i).column()));
    changePersistentIndexList(held, after);
}

cFindResultModel::SortKey cFindResultModel::keyOf(const FindResult& result, int column)
{
    SortKey key;
    // Flipping the top bit orders signed numbers as unsigned: -1 becomes 0x7FFF…FFFF and 0 becomes
    // 0x8000…0000, so negatives come first.
    constexpr quint64 sign = quint64(1) << 63;   // signed numbers in unsigned order
    switch (column) {
    // Numeric columns return here with an empty text, so compare never reaches into texts for
    // them.
    case SizeColumn: key.head[0] = quint64(result.Size) ^ sign; return key;
    case ModifiedColumn: key.head[0] = quint64(result.Modified) ^ sign; return key;
    case NameColumn: key.text = result.Name.toCaseFolded(); break;
    case FolderColumn: key.text = result.Folder.toCaseFolded(); break;
    case TextColumn: key.text = result.Line.toCaseFolded(); break;
    default: return key;
    }
    // Four UTF-16 units to a number, the first highest: numbers order as the texts begin.
    for (int i = 0; i < 8 && i < key.text.size(); ++i)
        key.head[i / 4] |= quint64(key.text.at(i).unicode()) << (16 * (3 - i % 4));
    // For "abc", head[0] holds 'a'<<48 | 'b'<<32 | 'c'<<16 and head[1] stays 0. Characters five to
    // eight fill head[1], so a shorter text sorts before a longer one that begins the same.
    return key;
}

int cFindResultModel::SortKey::compare(const SortKey& other) const
{
    for (int i = 0; i < 2; ++i) {
        if (head[i] != other.head[i])
            return head[i] < other.head[i] ? -1 : 1;
    }
    // When the numbers are equal and both texts are at most eight units, the numbers held the
    // whole of both texts, so they are equal. Only longer texts need the full comparison.
    return text.size() <= 8 && other.text.size() <= 8 ? 0 : text.compare(other.text);
}

void cFindResultModel::makeKeys(int first)
{
    m_nameKeys.resize(m_results.size());
    // m_keys is emptied while unsorted, since only mergeTail and its comparisons read it.
    m_keys.resize(m_sortColumn >= 0 ? m_results.size() : 0);
    for (int i = first; i < m_results.size(); ++i) {
        m_nameKeys[i] = keyOf(m_results.at(i), NameColumn);
        if (m_sortColumn >= 0)
            m_keys[i] = m_sortColumn == NameColumn ? m_nameKeys.at(i) : keyOf(m_results.at(i), m_sortColumn);
    }
}

void cFindResultModel::sort(int column, Qt::SortOrder order)
{
    // A column outside the table, such as -1, leaves the order and the sort state as they are.
    if (column < 0 || column >= ColumnCount)
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    // All keys are made again for the new column, then mergeTail(0) sorts every row.
    makeKeys(0);
    mergeTail(0);
}

bool cFindResultModel::placedBefore(const Placed& x, const Placed& y) const
{
    for (int i = 0; i < 2; ++i) {
        if (x.head[i] != y.head[i])
            return (x.head[i] < y.head[i]) == (m_sortOrder == Qt::AscendingOrder);
    }
    return lessThan(x.result, y.result);
}

bool cFindResultModel::lessThan(int a, int b) const
{
    // Ties fall back to the name without case, then to the folder compared as it is, with case.
    int order = m_keys.at(a).compare(m_keys.at(b));
    if (order == 0)
        order = m_nameKeys.at(a).compare(m_nameKeys.at(b));
    if (order == 0)
        order = m_results.at(a).Folder.compare(m_results.at(b).Folder);
    return m_sortOrder == Qt::AscendingOrder ? order < 0 : order > 0;
}

int cFindResultModel::rowCount(const QModelIndex& parent) const
{
    // Rows come from m_order, which insert grows together with m_results, so pending results are
    // not counted.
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
    // The leading dot of a name such as ".profile" is not a suffix; such names share the empty
    // suffix with names that have no dot. Lower-casing lets "A.TXT" and "a.txt" share one entry.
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
        // Folders show no size, and a Modified of 0 shows as empty.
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
        // The Text column's tooltip is the whole line; any other cell's is the full path.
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
    // The headers follow the order of the Column enum, and sections beyond it get no text.
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(headers[section]) : QVariant();
}
