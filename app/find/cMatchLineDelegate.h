#pragma once

#include <QStyledItemDelegate>

// Draws the first matching line of a result with the match marked, as a text search shows it.
class cMatchLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
