/*
 * Paints the Text column's cell in two passes. First the style draws the item with its text
 * removed (background, selection, focus); then a QTextLayout draws the line with the match range
 * formatted. Cells without a match get the default painting.
 */
#include "app/find/cMatchLineDelegate.h"

#include "app/find/cFindResultModel.h"

#include <QApplication>
#include <QPainter>
#include <QTextLayout>

void cMatchLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int start = index.data(cFindResultModel::MatchStartRole).toInt();
    const int length = index.data(cFindResultModel::MatchLengthRole).toInt();
    // MatchStart is -1 when no text was searched, so such cells paint as plain text.
    if (start < 0 || length <= 0) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString line = item.text;
    item.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    // The text is kept two pixels inside the style's text rectangle on each side.
    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget).adjusted(2, 0, -2, 0);
    QTextLayout layout(line, item.font);
    QTextCharFormat marked;
    marked.setBackground(QColor(0xFF, 0xE0, 0x66));
    marked.setForeground(Qt::black);
    marked.setFontWeight(QFont::Bold);
    // start and length are in UTF-16 units of Line, which is what QTextLayout counts.
    layout.setFormats({{start, length, marked}});
    layout.beginLayout();
    QTextLine text = layout.createLine();
    text.setLineWidth(1e6);   // one line, clipped at the cell's edge
    layout.endLayout();
    painter->save();
    painter->setClipRect(area);
    const bool selected = item.state & QStyle::State_Selected;
    // The ordinary text follows the selection colours; only the match keeps its fixed black on
    // yellow.
    painter->setPen(item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const qreal top = area.top() + (area.height() - text.height()) / 2;
    layout.draw(painter, QPointF(area.left(), top));
    painter->restore();
}
