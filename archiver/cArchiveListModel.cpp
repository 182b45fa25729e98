#include "archiver/cArchiveListModel.h"

#include "archiver/engine/ArchiverState.h"
#include "archiver/engine/cArchiveIndex.h"
#include "archiver/engine/cArchiveListing.h"
#include "platform/shell/FileTypes.h"
#include "platform/ui/shell/SystemImageList.h"

#include <QDate>
#include <QLocale>
#include <QTime>

#include <algorithm>
#include <numeric>

using Column = cArchiveListModel::Column;

cArchiveListModel::cArchiveListModel(QString tempFolder, QObject* parent)
    : QAbstractTableModel(parent)
    , m_tempFolder(std::move(tempFolder))
{
}

void cArchiveListModel::SetKind(qint32 kind)
{
    using namespace ArchiverKind;
    beginResetModel();
    m_kind = kind;
    m_columns = {Name, Original, Packed, Ratio, FileType, Modified, Attr, Type, CRC};
    auto drop = [this](Column column) { m_columns.removeAll(column); };
    // The TAR library's kinds show as TAR does.
    const bool tar = (kind & TarLibraryKinds) != 0;
    if (tar || kind == Ace)
        drop(Attr);
    if (kind == Cab || tar) {
        drop(Packed);
        drop(Ratio);
    }
    if (kind == Cab) {
        drop(Type);
        drop(CRC);
    }
    m_rows.clear();
    endResetModel();
}

QString cArchiveListModel::HeaderText(Column column, qint32 kind)
{
    switch (column) {
    case Name: return QStringLiteral("Name");
    case Original: return QStringLiteral("Original (Bytes)");
    case Packed: return QStringLiteral("Packed (Bytes)");
    case Ratio: return QStringLiteral("Ratio");
    case FileType: return QStringLiteral("File Type");
    case Modified: return QStringLiteral("Modified");
    case Attr: return QStringLiteral("Attr");
    case Type: return QStringLiteral("Type");
    case CRC:
        return kind == ArchiverKind::Zip || kind == ArchiverKind::ZipNamed || kind == ArchiverKind::SevenZip
            ? QStringLiteral("CRC32")
            : QStringLiteral("CRC");
    }
    return QString();
}

QString cArchiveListModel::MeasureText(Column column)
{
    // The packed column is measured with two spaces, the others by their own header.
    return column == Packed ? QStringLiteral("Packed  (Bytes)") : HeaderText(column, 0);
}

double cArchiveListModel::WidthFactor(Column column)
{
    static const double factors[] = {4.0, 1.4, 1.2, 2.2, 2.6, 2.8, 2.3, 2.1, 2.3};
    return factors[column];
}

void cArchiveListModel::ShowFolder(const cArchiveIndex* index, const cArchiveListing* listing, int folder)
{
    beginResetModel();
    m_index = index;
    m_listing = listing;
    m_rows.clear();
    m_keys.clear();
    m_folder = -1;
    m_shownFolders = m_shownFiles = 0;
    if (index && folder >= 0 && folder < index->folderCount()) {
        m_folder = folder;
        m_rows = newRows();
        // A folder shows by name, ascending.
        m_keys = sortByName(m_rows);
    }
    endResetModel();
}

bool cArchiveListModel::ShowsAllOf(int folder) const
{
    if (!m_index || folder != m_folder || m_keys.size() != m_rows.size())
        return false;
    const cArchiveIndex::Folder& f = m_index->folder(folder);
    return m_shownFolders == f.children.size() && m_shownFiles == f.files.size();
}

QList<cArchiveListModel::Row> cArchiveListModel::newRows()
{
    const cArchiveIndex::Folder& f = m_index->folder(m_folder);
    QList<Row> rows;
    rows.reserve(f.children.size() - m_shownFolders + f.files.size() - m_shownFiles);
    for (qsizetype i = m_shownFolders; i < f.children.size(); ++i)
        rows << Row {true, f.children[i]};
    for (qsizetype i = m_shownFiles; i < f.files.size(); ++i)
        rows << Row {false, f.files[i]};
    m_shownFolders = f.children.size();
    m_shownFiles = f.files.size();
    return rows;
}

bool cArchiveListModel::nameOrder(const Row& a, const QString& keyA, const Row& b, const QString& keyB)
{
    if (a.folder != b.folder)
        return a.folder;
    return keyA.compare(keyB) < 0;
}

QStringList cArchiveListModel::sortByName(QList<Row>& rows) const
{
    QStringList keys;
    keys.reserve(rows.size());
    for (const Row& r : std::as_const(rows))
        keys << textOf(r, Name).toCaseFolded();
    QList<int> positions(rows.size());
    std::iota(positions.begin(), positions.end(), 0);
    const auto before = [&](int a, int b) { return nameOrder(rows[a], keys[a], rows[b], keys[b]); };
    // Archives mostly list their members in order already: a big folder then needs no sorting.
    if (std::is_sorted(positions.cbegin(), positions.cend(), before))
        return keys;
    std::stable_sort(positions.begin(), positions.end(), before);
    QList<Row> sortedRows;
    QStringList sortedKeys;
    sortedRows.reserve(rows.size());
    sortedKeys.reserve(rows.size());
    for (int position : positions) {
        sortedRows << rows[position];
        sortedKeys << keys[position];
    }
    rows = sortedRows;
    return sortedKeys;
}

void cArchiveListModel::Grow()
{
    if (!m_index || m_folder < 0)
        return;
    QList<Row> added = newRows();
    if (added.isEmpty())
        return;
    // Rows sorted otherwise than by name take the new ones at the end.
    if (m_keys.size() != m_rows.size()) {
        beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + added.size()) - 1);
        m_rows += added;
        endInsertRows();
        return;
    }
    const QStringList addedKeys = sortByName(added);
    mergeByName(added, addedKeys);
}

// The new rows take their places among the shown ones in one change of the layout: a big folder
// arriving in batches stays in name order without being sorted again. Each new row's place is
// searched for, and the shown rows are moved, not compared.
void cArchiveListModel::mergeByName(const QList<Row>& added, const QStringList& addedKeys)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // Where each new row goes among the shown ones: after those that sort alike.
    QList<qsizetype> at(added.size());
    qsizetype from = 0;
    for (qsizetype j = 0; j < added.size(); ++j) {
        qsizetype low = from, high = m_rows.size();
        while (low < high) {
            const qsizetype middle = (low + high) / 2;
            if (nameOrder(added[j], addedKeys[j], m_rows[middle], m_keys[middle]))
                high = middle;
            else
                low = middle + 1;
        }
        at[j] = from = low;
    }
    QList<Row> rows(m_rows.size() + added.size());
    QStringList keys(m_rows.size() + added.size());
    qsizetype shown = 0, out = 0;
    for (qsizetype j = 0; j <= added.size(); ++j) {
        const qsizetype until = j < added.size() ? at[j] : m_rows.size();
        std::copy(m_rows.cbegin() + shown, m_rows.cbegin() + until, rows.begin() + out);
        std::move(m_keys.begin() + shown, m_keys.begin() + until, keys.begin() + out);
        out += until - shown;
        shown = until;
        if (j < added.size()) {
            rows[out] = added[j];
            keys[out++] = addedKeys[j];
        }
    }
    m_rows = rows;
    m_keys = keys;
    QModelIndexList after;
    for (const QModelIndex& i : before) {
        const qsizetype moved = std::upper_bound(at.cbegin(), at.cend(), qsizetype(i.row())) - at.cbegin();
        after << index(i.row() + int(moved), i.column());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void cArchiveListModel::Clear()
{
    ShowFolder(nullptr, nullptr, -1);
}

QString cArchiveListModel::ModifiedText(const QString& date, const QString& time)
{
    const QStringList d = date.split(u'/');
    if (d.size() != 3)
        return (date + u' ' + time).trimmed();
    const int yy = d[0].toInt();
    const QDate day(yy >= 80 && yy < 100 ? 1900 + yy : (yy < 80 ? 2000 + yy : yy), d[1].toInt(), d[2].toInt());
    const QTime clock = QTime::fromString(time, QStringLiteral("hh:mm:ss"));
    const QLocale locale = QLocale::system();
    return (day.isValid() ? locale.toString(day, QLocale::ShortFormat) : date) + u' '
        + (clock.isValid() ? locale.toString(clock, QLocale::ShortFormat) : time);
}

QString cArchiveListModel::Key(int row) const
{
    if (!m_index || row < 0 || row >= m_rows.size())
        return QString();
    const Row& r = m_rows[row];
    if (r.folder)
        return m_index->folder(r.number).key;
    const cArchiveIndex::Member& m = m_index->member(r.number);
    return m.pathKey + m.name;
}

QString cArchiveListModel::Text(int row, Column column) const
{
    if (!m_index || row < 0 || row >= m_rows.size())
        return QString();
    return textOf(m_rows[row], column);
}

QString cArchiveListModel::textOf(const Row& r, Column column) const
{
    if (r.folder) {
        if (column == Name)
            return m_index->folder(r.number).text;
        return column == FileType ? folderType().name : QString();
    }
    const cArchiveIndex::Member& m = m_index->member(r.number);
    const int e = m.entry;
    switch (column) {
    case Name: return m.name;
    case Original: return Padded(m_listing->FileOriginal(e), 10);
    case Packed: return Padded(m_listing->FilePacked(e), 10);
    case Ratio: return Padded(m_listing->FileRatio(e), 6);
    case FileType: return typeOf(m.name).name;
    case Modified: return ModifiedText(m_listing->FileDate(e), m_listing->FILETIME(e));
    case Attr: return m_listing->FileAttr(e);
    case Type: return m_listing->FileType(e);
    case CRC: return m_listing->FileCRC(e);
    }
    return QString();
}

QList<int> cArchiveListModel::sortedPositions(Column column, Qt::SortOrder order) const
{
    QList<int> positions(m_rows.size());
    std::iota(positions.begin(), positions.end(), 0);
    // The texts are read and folded once; the comparison is textual, folders ahead whichever the
    // direction.
    QStringList texts;
    texts.reserve(m_rows.size());
    for (int row = 0; row < m_rows.size(); ++row)
        texts << Text(row, column).toCaseFolded();
    const auto before = [&](int a, int b) {
        if (m_rows[a].folder != m_rows[b].folder)
            return m_rows[a].folder;
        const int cmp = texts[a].compare(texts[b]);
        return order == Qt::AscendingOrder ? cmp < 0 : cmp > 0;
    };
    std::stable_sort(positions.begin(), positions.end(), before);
    return positions;
}

void cArchiveListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_columns.size() || m_rows.isEmpty())
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    const QList<int> positions = sortedPositions(m_columns[column], order);
    QList<Row> sorted;
    sorted.reserve(m_rows.size());
    QList<int> newRowOf(m_rows.size());
    for (int i = 0; i < positions.size(); ++i) {
        sorted << m_rows[positions[i]];
        newRowOf[positions[i]] = i;
    }
    m_rows = sorted;
    m_keys.clear();
    QModelIndexList after;
    for (const QModelIndex& i : before)
        after << index(newRowOf[i.row()], i.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

const cArchiveListModel::TypeInfo& cArchiveListModel::typeOf(const QString& fileName) const
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : fileName.mid(dot).toLower();
    auto found = m_types.find(extension);
    if (found == m_types.end()) {
        // The type goes by the name alone: the member is not on disk.
        const QString sample = QStringLiteral("x") + extension;
        found = m_types.insert(extension,
            TypeInfo {platform::FileTypes::typeNameOfPath(sample, true),
                platform::SystemImageList::icon(platform::FileTypes::iconIndexOfPath(sample, true))});
    }
    return found.value();
}

const cArchiveListModel::TypeInfo& cArchiveListModel::folderType() const
{
    auto found = m_types.find(QStringLiteral("/"));
    if (found == m_types.end()) {
        // A folder's type and picture as the shell gives them for the temp folder.
        found = m_types.insert(QStringLiteral("/"),
            TypeInfo {platform::FileTypes::folderTypeName(),
                platform::SystemImageList::icon(platform::FileTypes::iconIndexOfPath(m_tempFolder, false))});
    }
    return found.value();
}

int cArchiveListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int cArchiveListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant cArchiveListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_columns.size())
        return {};
    const Column column = m_columns[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        return column == Name ? Text(index.row(), Name) : Text(index.row(), column).trimmed();
    case Qt::DecorationRole:
        if (column != Name)
            return {};
        return m_rows[index.row()].folder ? folderType().icon : typeOf(Text(index.row(), Name)).icon;
    case Qt::TextAlignmentRole:
        if (column == Original || column == Packed || column == Ratio)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int((column == Modified ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    case KeyRole:
        return Key(index.row());
    case TagRole:
        return m_rows[index.row()].folder ? QStringLiteral("0") : QStringLiteral("1");
    default:
        return {};
    }
}

QVariant cArchiveListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return HeaderText(m_columns[section], m_kind);
    if (role == Qt::TextAlignmentRole) {
        const Column c = m_columns[section];
        return int((c == Original || c == Packed || c == Ratio ? Qt::AlignRight
                       : c == Modified                          ? Qt::AlignHCenter
                                                                : Qt::AlignLeft)
            | Qt::AlignVCenter);
    }
    return {};
}

Qt::ItemFlags cArchiveListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList cArchiveListModel::mimeTypes() const
{
    return {QStringLiteral("text/uri-list")};
}
