#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QStringList>

class cArchiveIndex;
class cArchiveListing;

// The rows of one archive folder: its subfolders, then its files, in the columns the archive's
// kind has. Texts are read from the listing when a row is painted; icons and type names are
// looked up once per extension.
class cArchiveListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, Original, Packed, Ratio, FileType, Modified, Attr, Type, CRC };
    enum Role { KeyRole = Qt::UserRole, TagRole };  // the item's key; "0" folder, "1" file

    // A folder's type and picture are those of tempFolder.
    explicit cArchiveListModel(QString tempFolder, QObject* parent = nullptr);

    // The columns for a kind bit, created in the list's order and then thinned by kind.
    void SetKind(qint32 kind);
    QList<Column> Columns() const { return m_columns; }
    // The column's header text and the text whose width (times the factor) makes its width.
    static QString HeaderText(Column column, qint32 kind);
    static QString MeasureText(Column column);
    static double WidthFactor(Column column);

    // Shows folder number folder of the index: its child folders, then its named members, each
    // by name ascending.
    void ShowFolder(const cArchiveIndex* index, const cArchiveListing* listing, int folder);
    // Shows what the index has gained in the shown folder since, each new row in its place by
    // name (at the end when the rows are sorted otherwise).
    void Grow();
    // Whether the rows are all of that folder's, in name order.
    bool ShowsAllOf(int folder) const;
    void Clear();
    // Textual sort of a column with folders first in both directions.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    QString Key(int row) const;
    bool IsFolder(int row) const { return m_rows.value(row).folder; }
    // The folder number of a folder row, the member number of a file row.
    int Number(int row) const { return m_rows.value(row).number; }
    QString Text(int row, Column column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;

    // The size texts padded to the fixed width that keeps a textual sort numeric.
    static QString Padded(const QString& text, int width) { return text.rightJustified(width); }
    // The member's date and time in the system's short forms.
    static QString ModifiedText(const QString& date, const QString& time);

private:
    struct Row {
        bool folder = false;
        int number = 0;
    };
    struct TypeInfo {
        QString name;
        QIcon icon;
    };
    const TypeInfo& typeOf(const QString& fileName) const;
    const TypeInfo& folderType() const;

    QString textOf(const Row& row, Column column) const;
    // The rows of the shown folder's children and members not shown yet.
    QList<Row> newRows();
    // Folders first, then by the folded name.
    static bool nameOrder(const Row& a, const QString& keyA, const Row& b, const QString& keyB);
    // Puts the rows in name order; their folded names, in that order.
    QStringList sortByName(QList<Row>& rows) const;
    void mergeByName(const QList<Row>& added, const QStringList& addedKeys);
    QList<int> sortedPositions(Column column, Qt::SortOrder order) const;

    QString m_tempFolder;
    const cArchiveIndex* m_index = nullptr;
    const cArchiveListing* m_listing = nullptr;
    int m_folder = -1;           // the folder shown
    qsizetype m_shownFolders = 0;  // of its children
    qsizetype m_shownFiles = 0;    // of its members
    qint32 m_kind = 0;
    QList<Column> m_columns;
    QList<Row> m_rows;
    QStringList m_keys;  // the rows' folded names while they are in name order; empty otherwise
    mutable QHash<QString, TypeInfo> m_types;  // by lower-case extension; "/" for folders
};
