/*
 * Holds one comparator list's records and serves them to views. Append adds a batch at the end
 * under an insert notice, Clear resets the model and lets the old records go off the thread, and
 * Sort works out a new order of row numbers first, then moves the records between the two layout
 * signals so persistent indexes follow. Texts for size and time are built from the record on each
 * data call; icons come from a cache kept per system icon index.
 */
#include "app/compare/cCompareListModel.h"

#include "platform/core/OffThread.h"
#include "platform/shell/FileTypes.h"
#include "platform/ui/shell/SystemImageList.h"

#include <QDateTime>
#include <QHash>
#include <QIcon>

#include <algorithm>
#include <numeric>

namespace {

// The cache lives for the process and gains one entry for each icon index met.
QIcon smallIconOf(const QString& name)
{
    // Every file of one type shares one picture; the type comes from the name alone.
    static QHash<int, QIcon> icons;
    const int index = platform::FileTypes::iconIndexOfPath(name, true);
    auto found = icons.constFind(index);
    if (found == icons.constEnd())
        found = icons.insert(index, QIcon(platform::SystemImageList::pixmap(index, true)));
    return *found;
}

// Any column other than name, path or size compares times, so colModified is the default case.
int compareColumn(const CompareRecord& a, const CompareRecord& b, int column)
{
    switch (column) {
    case cCompareListModel::colName:
        return a.Name.compare(b.Name, Qt::CaseInsensitive);
    case cCompareListModel::colPath:
        return a.RelFolder.compare(b.RelFolder, Qt::CaseInsensitive);
    case cCompareListModel::colSize:
        // Compared rather than subtracted: the difference of two quint64 values does not fit the
        // int result.
        return a.Size < b.Size ? -1 : (a.Size > b.Size ? 1 : 0);
    default:
        return a.Modified < b.Modified ? -1 : (a.Modified > b.Modified ? 1 : 0);
    }
}

} // namespace

cCompareListModel::cCompareListModel(QObject* parent)
    : ReorderableTableModel(parent)
{
}

void cCompareListModel::Append(const CompareRecords& rows)
{
    // An empty batch must return here, since a range whose last row is first - 1 is not a valid
    // insert.
    if (rows.isEmpty())
        return;
    // With 10 rows and a batch of 3, rows 10 to 12 are announced.
    beginInsertRows({}, Count(), Count() + int(rows.size()) - 1);
    m_rows.append(rows);
    endInsertRows();
}

void cCompareListModel::Clear()
{
    beginResetModel();
    platform::DropOffThread(std::exchange(m_rows, {}));
    endResetModel();
}

void cCompareListModel::Sort(int column, Qt::SortOrder order)
{
    // Starts as 0..n-1 and is sorted into the old row numbers in their new order, while the
    // records stay put.
    QList<int> rows(Count());
    std::iota(rows.begin(), rows.end(), 0);
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
        const int c = compareColumn(m_rows[a], m_rows[b], column);
        // Descending tests c > 0 instead of reversing, so ties keep their order both ways: equal
        // rows 2 and 5 stay 2 before 5.
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    });
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    moveRows(m_rows, rows);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int cCompareListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Count();
}

int cCompareListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant cCompareListModel::data(const QModelIndex& index, int role) const
{
    // An index from an older, longer row set gets nothing.
    if (!index.isValid() || index.row() >= Count())
        return {};
    const CompareRecord& record = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return text(record, index.column());
    case Qt::DecorationRole:
        return index.column() == colName ? QVariant(smallIconOf(record.Name)) : QVariant();
    case Qt::TextAlignmentRole:
        return index.column() >= colSize ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    default:
        return {};
    }
}

QVariant cCompareListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char* const titles[ColumnCount] = {"File Name", "Path", "Size (Bytes)", "Modified"};
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(titles[section]);
    if (role == Qt::TextAlignmentRole)
        return section >= colSize ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    return {};
}

QString cCompareListModel::SizeText(quint64 size)
{
    QLocale locale = QLocale::system();
    // Group separators are forced even where the system omits them: 1234567 shows as "1,234,567"
    // in an English locale.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(size);
}

QString cCompareListModel::ModifiedText(qint64 modified)
{
    // The seconds become local time, shown as short date, a space, short time.
    const QDateTime local = QDateTime::fromSecsSinceEpoch(modified);
    const QLocale locale = QLocale::system();
    return locale.toString(local.date(), QLocale::ShortFormat) + u' ' + locale.toString(local.time(), QLocale::ShortFormat);
}

QVariant cCompareListModel::text(const CompareRecord& record, int column) const
{
    switch (column) {
    case colName:
        return record.Name;
    case colPath:
        return record.RelFolder;
    case colSize:
        return SizeText(record.Size);
    default:
        return ModifiedText(record.Modified);
    }
}
