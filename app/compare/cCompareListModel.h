#pragma once

#include "app/compare/CompareRecord.h"
#include "common/ui/ReorderableTableModel.h"

#include <QLocale>

// The rows of one comparator list: rows arrive in batches as the merge produces them, texts and
// pictures are made only for the rows a view asks about, and a column sort reorders the records
// themselves (by value, not by the shown text) while selections follow their rows.
class cCompareListModel : public ReorderableTableModel {
    Q_OBJECT
public:
    enum Column { colName = 0, colPath = 1, colSize = 2, colModified = 3, ColumnCount = 4 };

    explicit cCompareListModel(QObject* parent = nullptr);

    void Append(const CompareRecords& rows);
    void Clear();
    int Count() const { return int(m_rows.size()); }
    const CompareRecord& Record(int row) const { return m_rows.at(row); }
    // Stable: rows with equal values keep their order. Names and paths without regard to case.
    void Sort(int column, Qt::SortOrder order);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // "#,##0" and the system's short date and time, as the rows show them.
    static QString SizeText(quint64 size);
    static QString ModifiedText(qint64 modified);

private:
    QVariant text(const CompareRecord& record, int column) const;

    CompareRecords m_rows;
};
