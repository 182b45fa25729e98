/*
 * Presents one folder of a parsed archive as a flat table for the browser's views. SetKind picks
 * the columns for an archive kind, and ShowFolder fills the rows with that folder's child folders
 * ahead of its files. Each cell's text is read on demand from the listing through the member's
 * entry number. File types and icons come from the shell by extension and are cached in m_types.
 * sort reorders the rows in place and remaps persistent indexes.
 */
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

cArchiveListModel::cArchiveListModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void cArchiveListModel::SetKind(qint32 kind)
{
    using namespace ArchiverKind;
    // The reset clears the rows too, so nothing shows until the next ShowFolder.
    beginResetModel();
    m_kind = kind;
    m_columns = {Name, Original, Packed, Ratio, FileType, Modified, Attr, Type, CRC};
    auto drop = [this](Column column) { m_columns.removeAll(column); };
    // The TAR library's kinds show as TAR does.
    const bool tar = (kind & TarLibraryKinds) != 0;
    // Columns are removed by value, so section numbers shift with the kind. Cab loses Packed,
    // Ratio, Type and CRC; the TAR kinds lose Attr, Packed and Ratio.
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
    // Indexed by the Column value itself, one factor per column in enum order, so a column added
    // to the enum needs an entry here.
    static const double factors[] = {4.0, 1.4, 1.2, 2.2, 2.6, 2.8, 2.3, 2.1, 2.3};
    return factors[column];
}

void cArchiveListModel::ShowFolder(const cArchiveIndex* index, const cArchiveListing* listing, int folder)
{
    beginResetModel();
    m_index = index;
    m_listing = listing;
    m_rows.clear();
    // A null index or an out-of-range folder number, such as Clear's -1, leaves the table empty.
    if (index && folder >= 0 && folder < index->folderCount()) {
        const cArchiveIndex::Folder& f = index->folder(folder);
        m_rows.reserve(f.children.size() + f.files.size());
        // Folders are listed before files, and sort keeps them ahead.
        for (int child : f.children)
            m_rows << Row {true, child};
        for (int member : f.files)
            m_rows << Row {false, member};
    }
    endResetModel();
}

void cArchiveListModel::Clear()
{
    ShowFolder(nullptr, nullptr, -1);
}

QString cArchiveListModel::ModifiedText(const QString& date, const QString& time)
{
    // Dates are expected as year/month/day.
    const QStringList d = date.split(u'/');
    if (d.size() != 3)
        return (date + u' ' + time).trimmed();
    const int yy = d[0].toInt();
    // Two-digit years 80 to 99 become 19xx, lower ones 20xx, and larger values stay as they are.
    // 97/03/15 gives 1997-03-15, 05/01/02 gives a year of 2005, and 2021 stays 2021.
    const QDate day(yy >= 80 && yy < 100 ? 1900 + yy : (yy < 80 ? 2000 + yy : yy), d[1].toInt(), d[2].toInt());
    const QTime clock = QTime::fromString(time, QStringLiteral("hh:mm:ss"));
    const QLocale locale = QLocale::system();
    // An invalid date or time keeps its raw text beside the other part's localized short form.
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
    // A member's key is its pathKey followed by its name.
    return m.pathKey + m.name;
}

QString cArchiveListModel::Text(int row, Column column) const
{
    if (!m_index || row < 0 || row >= m_rows.size())
        return QString();
    const Row& r = m_rows[row];
    if (r.folder) {
        if (column == Name)
            return m_index->folder(r.number).text;
        // A folder row has text only under Name and FileType.
        return column == FileType ? folderType().name : QString();
    }
    const cArchiveIndex::Member& m = m_index->member(r.number);
    const int e = m.entry;
    switch (column) {
    case Name: return m.name;
    // Number cells go through Padded with widths 10 and 6. sort compares these untrimmed texts,
    // while data trims them for display.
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

void cArchiveListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_columns.size() || m_rows.isEmpty())
        return;
    const Column c = m_columns[column];
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // positions starts as the old row numbers and, after the sort, lists them in their new order.
    QList<int> positions(m_rows.size());
    std::iota(positions.begin(), positions.end(), 0);
    // The texts are read once; the comparison is textual, folders ahead whichever the direction.
    QStringList texts;
    texts.reserve(m_rows.size());
    for (int row = 0; row < m_rows.size(); ++row)
        texts << Text(row, c);
    // stable_sort keeps rows of equal text in their present order; a folder and a file compare by
    // kind alone.
    std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) {
        if (m_rows[a].folder != m_rows[b].folder)
            return m_rows[a].folder;
        const int cmp = texts[a].compare(texts[b], Qt::CaseInsensitive);
        return order == Qt::AscendingOrder ? cmp < 0 : cmp > 0;
    });
    QList<Row> sorted;
    sorted.reserve(m_rows.size());
    QList<int> newRowOf(m_rows.size());
    // newRowOf maps each old row to its new row: rows [file b, folder x, file a] sorted by name
    // ascending give positions [1, 2, 0] and newRowOf [2, 0, 1].
    for (int i = 0; i < positions.size(); ++i) {
        sorted << m_rows[positions[i]];
        newRowOf[positions[i]] = i;
    }
    m_rows = sorted;
    QModelIndexList after;
    for (const QModelIndex& i : before)
        after << index(newRowOf[i.row()], i.column());
    // Persistent indexes, such as the views' selection and current item, move to their rows' new
    // places.
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

const cArchiveListModel::TypeInfo& cArchiveListModel::typeOf(const QString& fileName) const
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // The cache key is the lowercased extension with its dot, or empty for a name without one, so
    // foo.TXT and bar.txt share one entry.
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
    // The key / cannot clash with an extension key, which is either empty or starts with a dot.
    auto found = m_types.find(QStringLiteral("/"));
    if (found == m_types.end()) {
        // A folder's type and picture as the shell gives them for the temp folder.
        const QString temp = TheArchiverState().tempFolder;
        found = m_types.insert(QStringLiteral("/"),
            TypeInfo {platform::FileTypes::folderTypeName(),
                platform::SystemImageList::icon(platform::FileTypes::iconIndexOfPath(temp, false))});
    }
    return found.value();
}

int cArchiveListModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: no row has children.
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
        // Names keep their spaces; other cells are shown trimmed.
        return column == Name ? Text(index.row(), Name) : Text(index.row(), column).trimmed();
    case Qt::DecorationRole:
        if (column != Name)
            return {};
        // Folder rows share one cached folder icon, and file icons go by the name's extension.
        return m_rows[index.row()].folder ? folderType().icon : typeOf(Text(index.row(), Name)).icon;
    case Qt::TextAlignmentRole:
        if (column == Original || column == Packed || column == Ratio)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int((column == Modified ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    case KeyRole:
        return Key(index.row());
    case TagRole:
        // TagRole tells folders (0) from files (1).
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
    // The empty area outside the items takes drops; items can be dragged but not dropped on.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList cArchiveListModel::mimeTypes() const
{
    // Only a URI list is named as the model's MIME type.
    return {QStringLiteral("text/uri-list")};
}
