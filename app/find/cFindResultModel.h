#pragma once

#include "app/find/engine/FindResult.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>

// The find window's list: Name, In Folder, Size, Modified and the first matching line. Results are
// appended in the batches the search brings; once the user has sorted by a column, each batch is
// sorted and merged in, so the list stays in order while it grows. Rows are a permutation over the
// results as they came, so a sort moves numbers, never results.
class cFindResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn = 0, FolderColumn, SizeColumn, ModifiedColumn, TextColumn, ColumnCount };
    // The match within the Text column's line: start and length in characters.
    enum Role { MatchStartRole = Qt::UserRole + 1, MatchLengthRole };

    explicit cFindResultModel(QObject* parent = nullptr);

    void Append(const FindResults& results);
    void Clear();
    const FindResult& Result(int row) const { return m_results.at(m_order.at(row)); }
    // In the order they were found.
    const FindResults& Results() const { return m_results; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    // The text a result sorts by in a column, without case: made once, so a sort or a merge
    // compares plain texts.
    QString keyOf(const FindResult& result, int column) const;
    void makeKeys(int first);
    bool lessThan(int a, int b) const;
    QVariant icon(const FindResult& result) const;
    // Puts the rows from first on into order among those before them.
    void mergeTail(int first);

    FindResults m_results;
    QList<int> m_order;
    QList<int> m_merged;
    QList<QString> m_nameKeys;
    QList<QString> m_columnKeys;   // for a sort by folder or text
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    mutable QHash<QString, int> m_iconOfSuffix;
};
