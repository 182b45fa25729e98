#include "archiver/cArcListLayout.h"

#include <QListView>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeView>

cArcListLayout::cArcListLayout(QStackedWidget* views, QTreeView* details, QListView* icons, QSplitter* splitter,
    QWidget* tree)
    : QObject(views)
    , m_views(views)
    , m_details(details)
    , m_icons(icons)
    , m_splitter(splitter)
    , m_tree(tree)
{
    // The icon view gets the rows when it is shown; it lays them out in slices.
    m_icons->setLayoutMode(QListView::Batched);
    // The share decides the heights, down to a tenth of the window each.
    m_views->setMinimumHeight(1);
    m_tree->setMinimumHeight(1);
    connect(m_splitter, &QSplitter::splitterMoved, this, &cArcListLayout::splitterMoved);
}

void cArcListLayout::SetStyle(int style)
{
    if (style == 3) {
        m_views->setCurrentWidget(m_details);
        // Hidden, the icon view would still lay every row out, which a big folder feels.
        m_icons->setModel(nullptr);
        return;
    }
    if (m_icons->model() != m_details->model()) {
        m_icons->setModel(m_details->model());
        m_icons->setSelectionModel(m_details->selectionModel());
    }
    m_icons->setViewMode(style == 0 ? QListView::IconMode : QListView::ListMode);
    m_icons->setFlow(style == 0 ? QListView::LeftToRight : QListView::TopToBottom);
    m_icons->setWrapping(style != 1);
    m_icons->setIconSize(QSize(style == 0 ? 32 : 16, style == 0 ? 32 : 16));
    m_views->setCurrentWidget(m_icons);
    m_icons->doItemsLayout();
}

int cArcListLayout::Style() const
{
    if (m_views->currentWidget() == m_details)
        return 3;
    return m_icons->viewMode() == QListView::IconMode ? 0 : m_icons->isWrapping() ? 2 : 1;
}

void cArcListLayout::splitterMoved()
{
    const QList<int> sizes = m_splitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    if (total <= 0 || !m_tree->isVisible())
        return;
    m_share = qBound(10, qRound(100.0 * sizes.value(0) / total), 90);
    ApplyShare();
}

void cArcListLayout::ApplyShare()
{
    const QList<int> sizes = m_splitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    const int list = qRound(total * m_share / 100.0);
    if (total > 0 && list != sizes.value(0))
        m_splitter->setSizes({list, total - list});
}
