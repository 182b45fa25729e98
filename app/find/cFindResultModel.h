#pragma once

#include "app/find/engine/FindResult.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QTimer>

#include <vector>

// The find window's list: Name, In Folder, Size, Modified and the first matching line. Results are
// appended in the batches the search brings; once the user has sorted by a column, each batch is
// sorted and merged in, so the list stays in order while it grows. Rows are a permutation over the
// results as they came, so a sort moves numbers, never results.
//
// A view lays out all its rows again after every change, so a long list takes its batches a few
// times a second, the fewer the longer it is (at once while it is short): what Append hands over
// shows as rows within a second, or at once after Flush.
class cFindResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn = 0, FolderColumn, SizeColumn, ModifiedColumn, TextColumn, ColumnCount };
    // The match within the Text column's line: start and length in characters.
    enum Role { MatchStartRole = Qt::UserRole + 1, MatchLengthRole };

    explicit cFindResultModel(QObject* parent = nullptr);

    void Append(const FindResults& results);
    // Shows what Append has handed over and not yet shown.
    void Flush();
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
    void insert(const FindResults& results);
    // What a result sorts by in a column, made once: a number (size, time), or the text without
    // case with its first eight characters also as two numbers. Sorting and merging compare those
    // numbers, laid out in row order, and reach into the texts only when they are equal.
    struct SortKey {
        quint64 head[2] = {0, 0};
        QString text;
        int compare(const SortKey& other) const;
    };
    // A row's numbers beside its result, as a sort moves them.
    struct Placed {
        quint64 head[2];
        int result;
    };
    static SortKey keyOf(const FindResult& result, int column);
    void makeKeys(int first);
    bool lessThan(int a, int b) const;
    bool placedBefore(const Placed& x, const Placed& y) const;
    QVariant icon(const FindResult& result) const;
    // Puts the rows from first on into order among those before them.
    void mergeTail(int first);
    void keepHeldRows(const QModelIndexList& held, const QList<int>& resultOf);

    FindResults m_results;
    FindResults m_pending;
    QTimer m_flush;
    QList<int> m_order;
    QList<SortKey> m_nameKeys;
    QList<SortKey> m_keys;         // of the column sorted by
    std::vector<Placed> m_old, m_new, m_merged;   // kept: a long list merges again and again
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    mutable QHash<QString, int> m_iconOfSuffix;
};
