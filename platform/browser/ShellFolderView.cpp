/*
 * Shows one ShellFolderModel through two stacked views: a tree view for the details style and a
 * list view for the other four styles. The list view shares the tree's selection model, so the
 * selection survives a style change. Selection changes, inserted and removed rows and the model's
 * loaded signal all become contentsChanged. Size reports during bursts of changes are gathered by
 * a 100 ms single-shot timer. A "Reading..." label lies over the stack while the host waits, or
 * while a load has brought no rows after ReadingDelayMs.
 */
#include "platform/browser/ShellFolderView.h"

#include "platform/browser/FolderCellDelegate.h"

#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QTreeView>

namespace platform {

namespace {

// A folder read this fast shows no "Reading..." at all.
constexpr int ReadingDelayMs = 300;

// Both views get the same setup: rows are selected whole, in-place editing is off, and drags both
// start and land here with copy as the default action.
void prepare(QAbstractItemView* view)
{
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setDragEnabled(true);
    view->setAcceptDrops(true);
    view->setDragDropMode(QAbstractItemView::DragDrop);
    view->setDefaultDropAction(Qt::CopyAction);
    view->setDropIndicatorShown(true);
}

} // namespace

ShellFolderView::ShellFolderView(QWidget* parent)
    : QStackedWidget(parent), m_details(new QTreeView(this)), m_icons(new QListView(this))
{
    setObjectName(QStringLiteral("FolderView"));
    m_details->setObjectName(QStringLiteral("SysListView32"));
    m_icons->setObjectName(QStringLiteral("SysListView32"));
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(m_details), static_cast<QAbstractItemView*>(m_icons)})
        prepare(view);
    m_details->setModel(&m_model);
    m_icons->setModel(&m_model);
    m_icons->setItemDelegate(m_cells = new FolderCellDelegate(m_icons));
    // This must follow both setModel calls, because setModel gives a view a fresh selection model.
    // Every selection query below reads m_details' model for that reason, whichever style is
    // shown.
    m_icons->setSelectionModel(m_details->selectionModel());
    // Uniform sizes keep a view of 100,000 rows from measuring each one.
    m_details->setUniformRowHeights(true);
    m_details->setRootIsDecorated(false);
    m_details->setItemsExpandable(false);
    m_details->setAllColumnsShowFocus(true);
    // With sorting on, a header click calls the model's sort; the initial order is by name,
    // ascending.
    m_details->setSortingEnabled(true);
    m_details->sortByColumn(ShellFolderModel::NameColumn, Qt::AscendingOrder);
    m_details->header()->setStretchLastSection(true);
    // One width per column, indexed by Column: four entries for ColumnCount.
    const int widths[] = {260, 80, 170, 150};
    for (int column = 0; column < ShellFolderModel::ColumnCount; ++column)
        m_details->header()->resizeSection(column, widths[column]);
    m_icons->setUniformItemSizes(true);
    // Batched layout places 2000 items per pass, so a huge folder shows its first items before the
    // rest are laid out.
    m_icons->setLayoutMode(QListView::Batched);
    m_icons->setBatchSize(2000);
    m_icons->setResizeMode(QListView::Adjust);
    addWidget(m_details);
    addWidget(m_icons);
    // A selection change is one user act, so its size is reported at once rather than through the
    // timer.
    connect(m_details->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        reportSize();
        emit contentsChanged();
    });
    // Reported at once because reportSizeSoon ignores every change made while the model is
    // loading.
    connect(&m_model, &ShellFolderModel::loaded, this, [this] {
        reportSize();
        emit contentsChanged();
    });
    connect(&m_model, &QAbstractItemModel::rowsInserted, this, &ShellFolderView::contentsChanged);
    connect(&m_model, &QAbstractItemModel::rowsRemoved, this, &ShellFolderView::contentsChanged);
    // Files copied into the folder, or grown, change the size shown for it: told once things
    // settle, as a copy of thousands of files changes rows all the time.
    m_sizeReport.setSingleShot(true);
    m_sizeReport.setInterval(100);
    connect(&m_sizeReport, &QTimer::timeout, this, &ShellFolderView::reportSize);
    connect(&m_model, &QAbstractItemModel::rowsInserted, this, &ShellFolderView::reportSizeSoon);
    connect(&m_model, &QAbstractItemModel::rowsRemoved, this, &ShellFolderView::reportSizeSoon);
    connect(&m_model, &QAbstractItemModel::dataChanged, this, &ShellFolderView::reportSizeSoon);
    m_reading = new QLabel(tr("Reading..."), this);
    m_reading->setObjectName(QStringLiteral("lblReading"));
    m_reading->setAlignment(Qt::AlignCenter);
    m_reading->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_reading->hide();
    m_readingDelay.setSingleShot(true);
    m_readingDelay.setInterval(ReadingDelayMs);
    connect(&m_readingDelay, &QTimer::timeout, this, &ShellFolderView::showReading);
    // With the delay timer running, showReading finds "empty" false and hides the label. Take a
    // folder read in 120 ms: loaded comes first, and the timeout's showReading finds isLoading
    // false, so the label never appears.
    connect(&m_model, &QAbstractItemModel::modelReset, this, [this] {
        m_readingDelay.start();
        showReading();
    });
    // The first row to arrive hides the label.
    connect(&m_model, &QAbstractItemModel::rowsInserted, this, &ShellFolderView::showReading);
    connect(&m_model, &ShellFolderModel::loaded, this, &ShellFolderView::showReading);
    applyStyle();
}

void ShellFolderView::setWaiting(bool waiting)
{
    m_waiting = waiting;
    showReading();
}

void ShellFolderView::showReading()
{
    // The label shows only when a load is under way, no row has come yet and the delay has run
    // out; setWaiting forces it on regardless.
    const bool empty = m_model.isLoading() && m_model.rowCount() == 0 && !m_readingDelay.isActive();
    m_reading->setVisible(m_waiting || empty);
    if (m_reading->isVisible()) {
        // The label is a plain child laid over the stack, not one of its pages, so it is raised
        // above the current page whenever it shows.
        m_reading->setGeometry(rect());
        m_reading->raise();
    }
}

void ShellFolderView::resizeEvent(QResizeEvent* event)
{
    QStackedWidget::resizeEvent(event);
    // The overlay keeps covering the whole stack even while hidden, so it is already placed when
    // it next shows.
    m_reading->setGeometry(rect());
}

void ShellFolderView::setFolder(const ItemIdList& folder)
{
    m_model.setFolder(folder);
}

QAbstractItemView* ShellFolderView::itemView() const
{
    // Only style 1 uses the tree view; the other styles all share the list view.
    return m_style == 1 ? static_cast<QAbstractItemView*>(m_details) : static_cast<QAbstractItemView*>(m_icons);
}

void ShellFolderView::setViewStyle(int style)
{
    // Styles outside 0..4, the five entries of the looks table, are ignored, as is a repeat of the
    // current style.
    if (style < 0 || style > 4 || style == m_style)
        return;
    m_style = style;
    applyStyle();
}

void ShellFolderView::applyStyle()
{
    // Set before the details branch returns, so leaving style 4 for details still turns thumbnails
    // off.
    m_model.setThumbnails(m_style == 4);
    if (m_style == 1) {
        setCurrentWidget(m_details);
        return;
    }
    struct Look {
        QListView::ViewMode mode;
        QListView::Flow flow;
        int icon;
        bool wrap;
    };
    // Indexed by m_style. Entry 1 is never read, because style 1 returned above; it keeps the
    // indices in line with the styles.
    static const Look looks[] = {
        {QListView::IconMode, QListView::LeftToRight, 48, true},   // large icons
        {QListView::ListMode, QListView::TopToBottom, 16, false},  // (details: the tree view)
        {QListView::ListMode, QListView::LeftToRight, 16, true},   // small icons
        {QListView::ListMode, QListView::TopToBottom, 16, true},   // list
        {QListView::IconMode, QListView::LeftToRight, 96, true},   // thumbnails
    };
    const Look& look = looks[m_style];
    m_icons->setViewMode(look.mode);
    m_icons->setFlow(look.flow);
    m_icons->setWrapping(look.wrap);
    m_icons->setIconSize(QSize(look.icon, look.icon));
    m_icons->setMovement(QListView::Static);
    // The grid is the icon plus room for the label: 112×88 for large icons (48) and 160×136 for
    // thumbnails (96). An empty size clears the grid for the list modes.
    m_icons->setGridSize(look.mode == QListView::IconMode ? QSize(look.icon + 64, look.icon + 40) : QSize());
    m_icons->setWordWrap(look.mode == QListView::IconMode);
    m_icons->setSpacing(look.mode == QListView::IconMode ? 4 : 1);
    m_icons->setDragDropMode(QAbstractItemView::DragDrop);
    // A static list view shuts its viewport to drops, and the view's own word changes nothing then.
    m_icons->viewport()->setAcceptDrops(true);
    // The cell delegate is told to remeasure after each change of icon size, grid and spacing.
    m_cells->remeasure();
    setCurrentWidget(m_icons);
}

QList<int> ShellFolderView::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : m_details->selectionModel()->selectedRows())
        rows.append(index.row());
    // Sorted ascending by model row, whatever order the rows were selected in.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int ShellFolderView::selectedCount() const
{
    return int(m_details->selectionModel()->selectedRows().size());
}

bool ShellFolderView::isSelected(int row) const
{
    return m_details->selectionModel()->isRowSelected(row, {});
}

void ShellFolderView::setSelected(int row, bool selected)
{
    if (row < 0 || row >= m_model.rowCount())
        return;
    // The Rows flag selects every column of the row, so the details view highlights the whole
    // line.
    m_details->selectionModel()->select(m_model.index(row, 0), (selected ? QItemSelectionModel::Select
                                                                          : QItemSelectionModel::Deselect)
                                                                   | QItemSelectionModel::Rows);
}

int ShellFolderView::rowAt(const QPoint& viewportPos) const
{
    // Uses the view of the current style, so the point must be in that view's viewport.
    const QModelIndex index = itemView()->indexAt(viewportPos);
    return index.isValid() ? index.row() : -1;
}

void ShellFolderView::scrollToRow(int row)
{
    if (row >= 0 && row < m_model.rowCount())
        itemView()->scrollTo(m_model.index(row, 0));
}

int ShellFolderView::nameColumnWidth() const
{
    // Read from the details header even in an icon style, so the width outlives style changes.
    return m_details->header()->sectionSize(ShellFolderModel::NameColumn);
}

void ShellFolderView::setNameColumnWidth(int width)
{
    // A zero or negative width leaves the current width, 260 by default, in place.
    if (width > 0)
        m_details->header()->resizeSection(ShellFolderModel::NameColumn, width);
}

void ShellFolderView::setLook(const QFont& font, const QColor& background, const QColor& text)
{
    // Both views get the same font and colours, so a style switch keeps the look.
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(m_details), static_cast<QAbstractItemView*>(m_icons)}) {
        view->setFont(font);
        QPalette palette = view->palette();
        palette.setColor(QPalette::Base, background);
        palette.setColor(QPalette::Text, text);
        view->setPalette(palette);
    }
    m_cells->remeasure();
    // Lays the list view out again, since the new font changes the item sizes.
    m_icons->doItemsLayout();
}

void ShellFolderView::reportSizeSoon()
{
    // The timer is not restarted while it runs, so a burst of changes is reported 100 ms after its
    // first change. Changes during a load start nothing; loaded reports once at the end.
    if (!m_model.isLoading() && !m_sizeReport.isActive())
        m_sizeReport.start();
}

void ShellFolderView::reportSize()
{
    // Folders add nothing. Selecting a 3000-byte file and a folder reports sizeText(3000).
    const QList<int> rows = selectedRows();
    quint64 bytes = 0;
    // Links count as links: a folder of links to large files holds little itself.
    if (rows.isEmpty()) {
        for (int row = 0; row < m_model.rowCount(); ++row)
            bytes += m_model.isFolder(row) ? 0 : m_model.ownSize(row);
    } else {
        for (int row : rows)
            bytes += m_model.isFolder(row) ? 0 : m_model.ownSize(row);
    }
    emit sizeTextChanged(ShellFolderModel::sizeText(bytes));
}

} // namespace platform
