/*
 * Gives every row of a list view one size. In icon mode with a grid, that size is the grid cell
 * less the spacing. Otherwise it is the style's own size, widened by the gap between the row's
 * name and the widest name seen. The constructor ties measuring to the model's reset, insert and
 * data-change signals, so the widest name follows the rows as they arrive, and remeasure starts
 * over. Nothing is measured outside list mode, and the first measure after that scans every row.
 */
#include "platform/browser/FolderCellDelegate.h"

#include <QListView>

#include <algorithm>

namespace platform {

FolderCellDelegate::FolderCellDelegate(QListView* view) : QStyledItemDelegate(view), m_view(view)
{
    QAbstractItemModel* model = view->model();
    connect(model, &QAbstractItemModel::modelReset, this, &FolderCellDelegate::remeasure);
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { measure(first, last); });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) {
                if (from.isValid() && to.isValid())
                    measure(from.row(), to.row());
            });
}

void FolderCellDelegate::remeasure()
{
    m_widestName.clear();
    m_widestWidth = 0;
    m_measured = false;
    // For an empty model the last row is -1, so measure's loop runs no times.
    measure(0, m_view->model()->rowCount() - 1);
}

bool FolderCellDelegate::listStyle() const
{
    return m_view->viewMode() == QListView::ListMode;
}

void FolderCellDelegate::measure(int first, int last)
{
    // Icon styles wrap names in their cell: nothing to measure until a list style shows.
    if (!listStyle()) {
        m_measured = false;
        return;
    }
    if (!m_measured) {
        m_measured = true;
        // The first measure covers every row, not just the ones that signalled, so rows that
        // arrived while icon mode showed are counted too.
        first = 0;
        last = m_view->model()->rowCount() - 1;
    }
    const QFontMetrics metrics = m_view->fontMetrics();
    const QAbstractItemModel* model = m_view->model();
    for (int row = std::max(first, 0); row <= last; ++row) {
        const QString name = model->index(row, 0).data(Qt::DisplayRole).toString();
        const int width = metrics.horizontalAdvance(name);
        if (width > m_widestWidth) {
            m_widestWidth = width;
            m_widestName = name;
        }
    }
}

QSize FolderCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (m_view->viewMode() == QListView::IconMode && m_view->gridSize().isValid()) {
        const int gap = 2 * m_view->spacing();
        return m_view->gridSize() - QSize(gap, gap);
    }
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const int own = option.fontMetrics.horizontalAdvance(index.data(Qt::DisplayRole).toString());
    // A row is padded by how much narrower its name is than the widest: with a widest name of 200
    // px and an own name of 80 px, the cell grows by 120. A row that is itself the widest gets
    // nothing added.
    size.rwidth() += std::max(0, option.fontMetrics.horizontalAdvance(m_widestName) - own);
    return size;
}

} // namespace platform
