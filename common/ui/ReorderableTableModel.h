#pragma once

#include <QAbstractTableModel>
#include <QList>

// A table model whose rows can be put in a new order (a column sort) while selections and other
// persistent indexes follow their rows.
class ReorderableTableModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

protected:
    // order[i] is the row that comes to place i. Call between layoutAboutToBeChanged and
    // layoutChanged.
    template <class Row>
    void moveRows(QList<Row>& rows, const QList<int>& order)
    {
        QList<int> placeOf(order.size());
        QList<Row> moved;
        moved.reserve(order.size());
        for (int place = 0; place < order.size(); ++place) {
            moved.append(std::move(rows[order[place]]));
            placeOf[order[place]] = place;
        }
        rows = std::move(moved);
        followRows(placeOf);
    }

private:
    void followRows(const QList<int>& placeOf);
};
