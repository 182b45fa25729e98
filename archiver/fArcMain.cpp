#include "archiver/fArcMain.h"

#include "ui_fArcMain.h"

#include "archiver/ArcRunWindows.h"
#include "archiver/cArcMemberMimeData.h"
#include "archiver/cArchiveListModel.h"
#include "archiver/cArchiveTreeModel.h"
#include "archiver/engine/ArchiverDrivers.h"
#include "archiver/engine/ArchiverState.h"
#include "archiver/engine/cUnAce.h"
#include "archiver/engine/mArcEdit.h"
#include "archiver/engine/mArcExtract.h"
#include "archiver/engine/mUnPack.h"
#include "archiver/fArcPack.h"
#include "archiver/fArcUnPack.h"
#include "common/boxara/Boxara.h"
#include "common/mmFile.h"
#include "common/mmFileOper.h"
#include "common/mmShellExe.h"
#include "common/ui/mmClipFileCopy.h"
#include "common/ui/mmWindow.h"
#include "platform/core/DoEvents.h"
#include "platform/prompt/Prompt.h"
#include "platform/shell/ClipboardFileList.h"
#include "platform/shell/LandedListFile.h"
#include "platform/shell/SystemImageIndex.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/shell/SystemImageList.h"
#include "shellnotify/BrivoShellNotify.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>

namespace {

QPointer<fArcMain> s_window;

const QString crlf = QStringLiteral("\r\n");

QString archiveName()
{
    return mmFile::LastPart(QDir::toNativeSeparators(TheArchiverState().currentArchive));
}

} // namespace

fArcMain* fArcMain::Open(QWidget* parent)
{
    if (!s_window) {
        s_window = new fArcMain(nullptr);
        s_window->setAttribute(Qt::WA_DeleteOnClose);
    }
    if (parent)
        mmWindow::SetParentWindow(s_window, parent, true);
    return s_window;
}

fArcMain* fArcMain::Instance()
{
    return s_window;
}

void fArcMain::UnloadAll()
{
    if (!s_window)
        return;
    s_window->close();
    // Also while a listing is read: the reading checks its window after every progress call.
    delete s_window;
}

fArcMain::fArcMain(QWidget* parent)
    : QWidget(parent, Qt::Window)
    , ui(std::make_unique<Ui::fArcMain>())
{
    ui->setupUi(this);
    m_list = new cArchiveListModel(this);
    m_tree = new cArchiveTreeModel(this);
    BrivoShellNotify1 = new BrivoShellNotify(this);
    BrivoShellNotify1->setObjectName(QStringLiteral("BrivoShellNotify1"));
    BrivoShellNotify1->hide();
    tmrOLE.setParent(this);
    tmrOLE.setObjectName(QStringLiteral("tmrOLE"));
    tmrOLE.setSingleShot(true);
    tmrOLE.setInterval(200);
    connect(&tmrOLE, &QTimer::timeout, this, &fArcMain::addWaitingFiles);
    setUpControls();
    setUpMenu();
    mmWindow::SetFontName(this, TheArchiverState().fontName);
}

fArcMain::~fArcMain()
{
    // The views go after the members: they must no longer show the listing.
    m_list->Clear();
    m_tree->SetIndex(nullptr);
    TheArchiverState().busy = false;
}

void fArcMain::setUpControls()
{
    ui->LV1->setModel(m_list);
    ui->LV1Icons->setModel(m_list);
    ui->LV1Icons->setSelectionModel(ui->LV1->selectionModel());
    ui->TV1->setModel(m_tree);
    // The share decides the heights, down to a tenth of the window each.
    ui->LV1Views->setMinimumHeight(1);
    ui->TV1->setMinimumHeight(1);
    ui->LV1->header()->setSectionsClickable(true);
    ui->LV1->header()->setSortIndicatorShown(true);
    ui->LV1->header()->setStretchLastSection(false);
    // The theme's pictures, or the system list's where the theme has none.
    using Fixed = platform::SystemImageIndex;
    auto picture = [](const char* name, int index) {
        return QIcon::fromTheme(QString::fromLatin1(name), platform::SystemImageList::icon(index));
    };
    ui->cmdAdd->setIcon(picture("list-add", Fixed::Document));
    ui->cmdExtract->setIcon(picture("archive-extract", Fixed::FolderOpen));
    ui->cmdGoUp->setIcon(picture("go-up", Fixed::Folder));
    ui->cmdTree->setIcon(picture("view-list-tree", Fixed::Computer));
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(ui->LV1), static_cast<QAbstractItemView*>(ui->LV1Icons)}) {
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        view->viewport()->setAcceptDrops(true);
        view->setContextMenuPolicy(Qt::NoContextMenu);
    }
    ui->TV1->installEventFilter(this);
    ui->TV1->viewport()->installEventFilter(this);
    connect(ui->LV1->header(), &QHeaderView::sectionClicked, this, &fArcMain::sortBy);
    connect(ui->LV1->selectionModel(), &QItemSelectionModel::selectionChanged, this, &fArcMain::refreshCommands);
    connect(ui->TV1, &QTreeView::clicked, this, [this](const QModelIndex& i) { showFolderNumber(m_tree->FolderOf(i)); });
    connect(ui->cmbURL->lineEdit(), &QLineEdit::returnPressed, this, &fArcMain::addressEntered);
    connect(ui->cmbURL, &QComboBox::activated, this, &fArcMain::addressEntered);
    connect(ui->InVisLine, &QSplitter::splitterMoved, this, &fArcMain::splitterMoved);
    connect(ui->cmdGoUp, &QAction::triggered, this, &fArcMain::GoUp);
    connect(ui->cmdTree, &QAction::toggled, ui->TV1, &QWidget::setVisible);
    connect(BrivoShellNotify1, &BrivoShellNotify::ShellEvent, this,
        [this](const QString&, const platform::ItemIdList& pidl1, const QString&, const QString& path1, const QString&,
            const platform::ItemIdList& pidl2, const QString&, const QString& path2, const QString&) {
            onShellEvent(pidl1, path1);
            onShellEvent(pidl2, path2);
        });
}

void fArcMain::setUpMenu()
{
    mnuEdit = new QMenu(this);
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    mnuEdit->addActions({ui->mnuEditAdd, ui->mnuEditExtract, ui->mnuEditDelete});
    mnuEdit->addSeparator();
    mnuView = mnuEdit->addMenu(QStringLiteral("&View"));
    mnuView->setObjectName(QStringLiteral("mnuView"));
    const QList<QAction*> styles {ui->mnuViewStyle_0, ui->mnuViewStyle_1, ui->mnuViewStyle_2, ui->mnuViewStyle_3};
    for (int style = 0; style < styles.size(); ++style) {
        mnuView->addAction(styles[style]);
        connect(styles[style], &QAction::triggered, this, [this, style] { setViewStyle(style); });
    }
    connect(mnuView, &QMenu::aboutToShow, this, [this, styles] {
        const int current = ui->LV1Views->currentWidget() == ui->LV1 ? 3
            : ui->LV1Icons->viewMode() == QListView::IconMode              ? 0
            : ui->LV1Icons->isWrapping()                                   ? 2
                                                                           : 1;
        for (int style = 0; style < styles.size(); ++style)
            styles[style]->setChecked(style == current);
    });
    mnuEdit->addSeparator();
    mnuEdit->addActions({ui->mnuEditSelect_0, ui->mnuEditSelect_1});
    mnuEdit->addSeparator();
    mnuEdit->addAction(ui->mnuEditExit);
    // The menu's keys are the list's: the address box keeps Del, Ctrl+A and the others for its text.
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(ui->LV1), static_cast<QAbstractItemView*>(ui->LV1Icons)})
        view->addActions(mnuEdit->actions());
    for (QAction* action : mnuEdit->actions())
        action->setShortcutContext(Qt::WidgetShortcut);
    connect(ui->mnuEditDelete, &QAction::triggered, this, &fArcMain::DeleteMembers);
    connect(ui->mnuEditExtract, &QAction::triggered, this, &fArcMain::Extract);
    connect(ui->cmdExtract, &QAction::triggered, this, &fArcMain::Extract);
    connect(ui->mnuEditAdd, &QAction::triggered, this, &fArcMain::Add);
    connect(ui->cmdAdd, &QAction::triggered, this, &fArcMain::Add);
    connect(ui->mnuEditSelect_0, &QAction::triggered, this, [this] {
        activeView()->selectAll();
        selectionStatus();
    });
    connect(ui->mnuEditSelect_1, &QAction::triggered, this, &fArcMain::invertSelection);
    connect(ui->mnuEditExit, &QAction::triggered, this, &QWidget::close);
}

// ---- Filling ---------------------------------------------------------------------------------------

void fArcMain::FillControl(const QString& sRoot)
{
    const qint32 kind = TheArchiverState().currentKind;
    if (kind == 0 || IsReading() || !loadListing())
        return;
    resetColumns();
    m_tree->SetIndex(&m_index);
    int folder = m_index.folderOf(sRoot);
    if (folder < 0)
        folder = 0;
    setWindowTitle(u' ' + archiveName());
    showFolderNumber(folder);
    // The keyboard goes to the members: Enter, Ctrl+E and the arrows work at once.
    activeView()->setFocus(Qt::OtherFocusReason);
}

bool fArcMain::loadListing()
{
    const ArchiverState& state = TheArchiverState();
    const QString archive = state.currentArchive;
    m_list->Clear();
    m_tree->SetIndex(nullptr);
    m_index.clear();
    m_listing.reset();
    const QPointer<fArcMain> self(this);
    std::unique_ptr<cArchiveListing> listing;
    m_reading = Reading::Running;
    showReading(true);
    if (state.currentKind == ArchiverKind::Ace) {
        auto ace = std::make_unique<cUnAce>();
        ace->SetProgress(readingProgress());
        ace->SetArcFile(archive);
        listing = std::move(ace);
    } else if (auto driver = CreateArchiverDriver(state.currentKind)) {
        // Our window has no pointer for the library to change, and the library keeps its own.
        driver->sethWnd(0);
        driver->setCursorMode(false);
        driver->setBackGroundMode(true);
        driver->SetProgress(readingProgress());
        driver->SetArcFile(archive);
        listing = std::move(driver);
    }
    if (!self || !endReading())
        return false;
    m_listing = std::move(listing);
    if (m_listing)
        m_index.build(*m_listing, archiveName());
    if (m_listing && m_listing->Stopped())
        ui->sBar1->showMessage(QStringLiteral("Reading stopped after ") + QString::number(m_listing->Count())
            + QStringLiteral(" files"));
    else
        showStatusOfArchive();
    return true;
}

cArchiveListing::Progress fArcMain::readingProgress()
{
    return [self = QPointer<fArcMain>(this)](int entriesRead) {
        if (!self || self->m_reading != Reading::Running)
            return false;
        self->ui->sBar1->showMessage(
            QStringLiteral("Reading archive... ") + QString::number(entriesRead) + QStringLiteral(" files"));
        platform::DoEvents();
        return self && self->m_reading == Reading::Running;
    };
}

void fArcMain::showReading(bool reading)
{
    // Only Esc and closing the window act while the listing is read: the commands would read it again.
    for (QWidget* control : {static_cast<QWidget*>(ui->tBar1), static_cast<QWidget*>(ui->cmbURL),
             static_cast<QWidget*>(ui->InVisLine)})
        control->setEnabled(!reading);
}

bool fArcMain::endReading()
{
    const bool closed = m_reading == Reading::Closed;
    m_reading = Reading::Idle;
    showReading(false);
    return !closed;
}

void fArcMain::showStatusOfArchive()
{
    const QFileInfo file(TheArchiverState().currentArchive);
    ui->sBar1->showMessage(QStringLiteral("Archive has ") + QString::number(m_listing ? m_listing->Count() : 0)
        + QStringLiteral(" files ") + cArchiveListing::GroupedSize(quint64(file.size())) + QStringLiteral(" Bytes ")
        + file.lastModified().toString(QStringLiteral("yy/MM/dd hh:mm:ss")));
}

void fArcMain::resetColumns()
{
    m_list->SetKind(TheArchiverState().currentKind);
    const QFontMetrics metrics(ui->LV1->font());
    const QList<cArchiveListModel::Column> columns = m_list->Columns();
    for (int c = 0; c < columns.size(); ++c) {
        const cArchiveListModel::Column column = columns[c];
        ui->LV1->setColumnWidth(c,
            int(cArchiveListModel::WidthFactor(column) * metrics.horizontalAdvance(cArchiveListModel::MeasureText(column))));
    }
}

QString fArcMain::CurrentKey() const
{
    const int folder = m_tree->FolderOf(ui->TV1->currentIndex());
    return folder < 0 ? QStringLiteral("\\") : m_index.folder(folder).key;
}

bool fArcMain::ShowFolder(const QString& key)
{
    const int folder = m_index.folderOf(key);
    if (folder < 0)
        return false;
    showFolderNumber(folder);
    return true;
}

void fArcMain::showFolderNumber(int folder)
{
    if (folder < 0 || folder >= m_index.folderCount())
        return;
    const QModelIndex node = m_tree->IndexOf(folder);
    ui->TV1->setCurrentIndex(node);
    ui->TV1->expand(node);
    ui->TV1->scrollTo(node);
    const QString address = archiveName() + m_index.folder(folder).key;
    if (ui->cmbURL->findText(address, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0) {
        // A sorted drop-down: typed texts are not kept, shown folders are.
        ui->cmbURL->addItem(address);
        ui->cmbURL->model()->sort(0);
    }
    ui->cmbURL->setCurrentIndex(ui->cmbURL->findText(address, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    if (m_index.memberCount() == 0)
        return;
    m_list->ShowFolder(&m_index, m_listing.get(), folder);
    ui->LV1->clearSelection();
    // Shown by name ascending; the first header click sorts ascending, the next flips.
    m_sortDescending = true;
    m_list->sort(0, Qt::AscendingOrder);
    ui->LV1->header()->setSortIndicator(0, Qt::AscendingOrder);
    refreshCommands();
}

void fArcMain::sortBy(int column)
{
    m_sortDescending = !m_sortDescending;
    const Qt::SortOrder order = m_sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_list->sort(column, order);
    ui->LV1->header()->setSortIndicator(column, order);
    refreshCommands();
}

// ---- Command states and status ---------------------------------------------------------------------

bool fArcMain::canAdd() const
{
    const qint32 kind = TheArchiverState().currentKind;
    return kind == ArchiverKind::Zip || kind == ArchiverKind::Lha;
}

void fArcMain::refreshCommands()
{
    ArchiverState& state = TheArchiverState();
    if (state.currentArchive.isEmpty())
        state.currentKind = 0;
    const bool open = state.currentKind != 0;
    for (QAction* action : mnuEdit->actions())
        action->setEnabled(open);
    ui->cmdExtract->setEnabled(open);
    ui->mnuEditDelete->setEnabled(open && !selectedRows().isEmpty());
    ui->mnuEditAdd->setEnabled(open && canAdd());
    ui->cmdAdd->setEnabled(open && canAdd());
    const int folder = m_tree->FolderOf(ui->TV1->currentIndex());
    ui->cmdGoUp->setEnabled(folder > 0);
}

void fArcMain::selectionStatus()
{
    ui->sBar1->showMessage(QString::number(selectedRows().size()) + QStringLiteral(" Objects are selected."));
    refreshCommands();
}

QList<int> fArcMain::selectedRows() const
{
    // The icon views select the first column only, the details view whole rows.
    QList<int> rows;
    for (const QModelIndex& index : ui->LV1->selectionModel()->selectedIndexes())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

QStringList fArcMain::selectedKeys() const
{
    QStringList keys;
    for (int row : selectedRows())
        keys << m_list->Key(row);
    return keys;
}

QAbstractItemView* fArcMain::activeView() const
{
    return qobject_cast<QAbstractItemView*>(ui->LV1Views->currentWidget());
}

void fArcMain::invertSelection()
{
    QItemSelectionModel* selection = ui->LV1->selectionModel();
    const int rows = m_list->rowCount();
    if (rows > 0) {
        const QItemSelection all(m_list->index(0, 0), m_list->index(rows - 1, m_list->columnCount() - 1));
        selection->select(all, QItemSelectionModel::Toggle);
    }
    selectionStatus();
}

void fArcMain::setViewStyle(int style)
{
    if (style == 3) {
        ui->LV1Views->setCurrentWidget(ui->LV1);
        return;
    }
    QListView* view = ui->LV1Icons;
    view->setViewMode(style == 0 ? QListView::IconMode : QListView::ListMode);
    view->setFlow(style == 1 ? QListView::TopToBottom : style == 0 ? QListView::LeftToRight : QListView::TopToBottom);
    view->setWrapping(style != 1);
    view->setIconSize(QSize(style == 0 ? 32 : 16, style == 0 ? 32 : 16));
    ui->LV1Views->setCurrentWidget(view);
    view->doItemsLayout();
}

void fArcMain::splitterMoved()
{
    const QList<int> sizes = ui->InVisLine->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    if (total <= 0 || !ui->TV1->isVisible())
        return;
    m_share = qBound(10, qRound(100.0 * sizes.value(0) / total), 90);
    applyShare();
}

void fArcMain::applyShare()
{
    const QList<int> sizes = ui->InVisLine->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    const int list = qRound(total * m_share / 100.0);
    if (total > 0 && list != sizes.value(0))
        ui->InVisLine->setSizes({list, total - list});
}

void fArcMain::addressEntered()
{
    QString text = ui->cmbURL->currentText();
    if (text.isEmpty())
        return;
    if (text.startsWith(archiveName(), Qt::CaseInsensitive))
        text.remove(0, archiveName().size());
    if (text.compare(CurrentKey(), Qt::CaseInsensitive) == 0)
        return;
    // A folder the archive does not have leaves the window as it is.
    const int folder = m_index.findFolder(cArchiveIndex::PathKey(text));
    showFolderNumber(folder >= 0 ? folder : m_tree->FolderOf(ui->TV1->currentIndex()));
}

// ---- Going up and opening ------------------------------------------------------------------------

void fArcMain::GoUp()
{
    const int folder = m_tree->FolderOf(ui->TV1->currentIndex());
    if (folder > 0)
        showFolderNumber(m_index.folder(folder).parent);
}

void fArcMain::OpenItem(int row)
{
    if (m_dragRunning || row < 0 || row >= m_list->rowCount())
        return;
    if (m_list->IsFolder(row)) {
        showFolderNumber(m_list->Number(row));
        return;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    ArcRunWindows windows(this);
    const QString file = mArcExtract::ExtractMember(0, m_list->Key(row).mid(1), &windows);
    QGuiApplication::restoreOverrideCursor();
    if (!file.isEmpty())
        mmShellExe::OpenDocument(file, false);
}

// ---- Extract and add -----------------------------------------------------------------------------

void fArcMain::Extract()
{
    if (TheArchiverState().currentKind == 0)
        return;
    fArcUnPack dialog(this);
    dialog.SetFolder(TheArchiverState().currentFolder);
    dialog.SetFiles(mUnPack::SelectionList(selectedKeys()));
    mmWindow::CenterOnScreen(&dialog);
    dialog.ShowModal();
}

void fArcMain::Add()
{
    if (!canAdd())
        return;
    const QString folder = CurrentKey();
    TheArchiverState().currentFileList.clear();
    fArcPack dialog(this);
    dialog.SetAddOnly(true);
    platform::ShowModal(&dialog, dialog.windowTitle(), [&dialog] { return dialog.exec(); });
    if (!dialog.Canceled())
        FillControl(folder);
}

// ---- Delete --------------------------------------------------------------------------------------

void fArcMain::DeleteMembers()
{
    if (!canAdd() || selectedRows().isEmpty())
        return;
    const QString list = mUnPack::SelectionList(selectedKeys());
    if (Boxara::instance().Show(QStringLiteral("Delete the following files/folders ? ") + crlf + crlf + list,
            QStringLiteral("Deleting..."), QStringLiteral("&Yes"), QStringLiteral("&No"))
        != 0)
        return;
    const QString folder = CurrentKey();
    ArcRunWindows windows(this);
    if (mArcEdit::DeleteMembers(TheArchiverState().currentArchive, TheArchiverState().currentKind, list, &windows))
        FillControl(folder);
}

// ---- Keys and the mouse in the list ----------------------------------------------------------------

bool fArcMain::eventFilter(QObject* watched, QEvent* event)
{
    const bool list = watched == ui->LV1 || watched == ui->LV1Icons;
    const bool listPort = watched == ui->LV1->viewport() || watched == ui->LV1Icons->viewport();
    if (list && event->type() == QEvent::KeyPress)
        return listKey(static_cast<QKeyEvent*>(event));
    if (watched == ui->TV1 && event->type() == QEvent::KeyPress) {
        // Typed characters do not search the tree.
        const QString text = static_cast<QKeyEvent*>(event)->text();
        return !text.isEmpty() && text.at(0).isPrint();
    }
    if (watched == ui->TV1->viewport() && event->type() == QEvent::MouseButtonDblClick
        && !ui->TV1->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).isValid()) {
        GoUp();
        return true;
    }
    if (listPort)
        return listMouse(watched, event) || listDrop(event);
    return QWidget::eventFilter(watched, event);
}

bool fArcMain::listKey(QKeyEvent* key)
{
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OpenItem(activeView()->currentIndex().row());
        return true;
    case Qt::Key_Backspace:
        GoUp();
        return true;
    case Qt::Key_C:
        if (!ctrl)
            return false;
        CopyOut();
        return true;
    case Qt::Key_V:
        if (!ctrl)
            return false;
        PasteIn();
        return true;
    default:
        return false;
    }
}

bool fArcMain::listMouse(QObject* viewport, QEvent* event)
{
    QAbstractItemView* view = viewport == ui->LV1->viewport() ? static_cast<QAbstractItemView*>(ui->LV1)
                                                              : static_cast<QAbstractItemView*>(ui->LV1Icons);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = view->indexAt(mouse->position().toPoint());
        if (!index.isValid() && mouse->button() == Qt::RightButton) {
            mnuEdit->popup(mouse->globalPosition().toPoint());
            return true;
        }
        if (!index.isValid() || (mouse->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
            return false;
        view->setFocus(Qt::MouseFocusReason);
        if (!view->selectionModel()->isSelected(index)) {
            view->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        }
        selectionStatus();
        if (mouse->button() == Qt::RightButton) {
            mnuEdit->popup(mouse->globalPosition().toPoint());
            return true;
        }
        m_dragging = mouse->button() == Qt::LeftButton;
        m_pressAt = mouse->position().toPoint();
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_dragging || (mouse->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
            return m_dragging;
        startDrag();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const QModelIndex index = view->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (m_dragging && index.isValid()) {
            // A click that did not drag selects its item alone.
            view->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        }
        m_dragging = false;
        if (index.isValid())
            selectionStatus();
        return false;
    }
    case QEvent::MouseButtonDblClick: {
        // An item opens; empty space goes up.
        const QModelIndex index = view->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (index.isValid())
            OpenItem(index.row());
        else
            GoUp();
        return true;
    }
    default:
        return false;
    }
}

// ---- Members out: drag, copy, and the list file handed back ----------------------------------------

QMimeData* fArcMain::SelectionData()
{
    const QStringList keys = selectedKeys();
    const QString list = mUnPack::SelectionList(keys);
    if (!m_pendingListFile.isEmpty())
        QFile::remove(m_pendingListFile);
    m_pendingListFile = keys.isEmpty() ? QString() : mUnPack::WriteListFile(list);
    const ArchiverState& state = TheArchiverState();
    const QString archive = state.currentArchive;
    const qint32 kind = state.currentKind;
    auto extract = [archive, kind, list, keys]() -> QStringList {
        // The browser may show another archive by the time a target asks.
        const ArchiverState& now = TheArchiverState();
        if (keys.isEmpty() || now.currentArchive != archive || now.currentKind != kind)
            return {};
        return mArcExtract::ExtractSelection(0, list, keys);
    };
    return new cArcMemberMimeData(extract, m_pendingListFile);
}

void fArcMain::startDrag()
{
    m_dragging = false;
    m_dragRunning = true;
    for (QWidget* port : {ui->LV1->viewport(), ui->LV1Icons->viewport()})
        port->setAcceptDrops(false);
    auto* drag = new QDrag(this);
    drag->setMimeData(SelectionData());
    drag->exec(Qt::CopyAction);
    m_dragRunning = false;
    for (QWidget* port : {ui->LV1->viewport(), ui->LV1Icons->viewport()})
        port->setAcceptDrops(true);
}

void fArcMain::CopyOut()
{
    const platform::WaitCursor wait;
    QApplication::clipboard()->setMimeData(SelectionData());
}

void fArcMain::onShellEvent(const platform::ItemIdList& pidl, const QString& path)
{
    if (const auto target = platform::LandedListFile::TakeBack(m_pendingListFile, TheArchiverState().tempFolder, pidl, path))
        extractDroppedList(*target);
}

void fArcMain::extractDroppedList(const QString& target)
{
    const QString list = mmFile::ReadTextFile(m_pendingListFile);
    if (Boxara::instance().Show(QStringLiteral("Extract following files and folders ?") + crlf
                + QStringLiteral("If files already exist, they will be overwritten.") + crlf + crlf
                + QString(list).replace(u'/', u'\\'),
            QStringLiteral("Extracting..."), QStringLiteral("&Yes"), QStringLiteral("&No"))
        == 1)
        return;
    const QString unpacked = mArcExtract::MakePrivateFolder();
    if (unpacked.isEmpty())
        return;
    ArcRunWindows windows(this);
    mArcExtract::ExtractListInto(0, unpacked, m_pendingListFile, &windows);
    // What the shown folder holds goes to the target; names are checked against the folder.
    const QString shown = mArcExtract::PathInside(unpacked, CurrentKey().mid(1));
    const QString source = shown.isEmpty() ? unpacked : shown;
    QString folder = target;
    const QStringList items = QDir(source).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    if (!items.isEmpty())
        mmFileOper::ShellMove(this, source, folder, items.join(u'\0'), false);
    QDir(unpacked).removeRecursively();
    mmClipFileCopy::ClearClipboard();
    QFile::remove(m_pendingListFile);
    m_pendingListFile.clear();
}

// ---- Files in: drop and paste ----------------------------------------------------------------------

bool fArcMain::listDrop(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        if (!m_dragRunning && canTake(platform::ClipboardFileList::fromMimeData(drag->mimeData()))) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (AcceptFiles(platform::ClipboardFileList::fromMimeData(drop->mimeData()))) {
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
        }
        return true;
    }
    default:
        return false;
    }
}

bool fArcMain::canTake(const QStringList& paths) const
{
    // Members of this archive brought out to the temp folder are not packed back in.
    return canAdd() && !paths.isEmpty() && m_index.folderCount() > 0
        && !paths.first().startsWith(TheArchiverState().tempFolder);
}

bool fArcMain::AcceptFiles(const QStringList& paths)
{
    if (!canTake(paths))
        return false;
    m_waitingFiles = paths;
    // The drop finishes first; the question comes when the timer fires.
    tmrOLE.start();
    return true;
}

bool fArcMain::PasteIn()
{
    QStringList files;
    mmClipFileCopy::GetFilesFromClipboard(files);
    return !files.isEmpty() && files.first() != m_pendingListFile && AcceptFiles(files);
}

void fArcMain::addWaitingFiles()
{
    const QStringList files = m_waitingFiles;
    m_waitingFiles.clear();
    if (files.isEmpty() || Boxara::instance().Show(QStringLiteral("Compress ") + QString::number(files.size())
                    + QStringLiteral(" files and folders ?") + crlf
                    + QStringLiteral("If files already exist, they will be overwritten."),
                QStringLiteral("Compressing..."), QStringLiteral("&Yes"), QStringLiteral("&No"))
            != 0)
        return;
    const QString key = CurrentKey();
    const QString base = mmFile::ParentPart(mmFile::StripTrailingSeparator(files.first()));
    QString list;
    for (const QString& file : files)
        list += mmFile::StripTrailingSeparator(file).mid(base.size()) + crlf;
    if (key == QStringLiteral("\\")) {
        addToArchive(base, list, key);
        return;
    }
    // Into a folder of the archive: the items are laid out as that folder below a private one.
    const QString stage = mArcExtract::MakePrivateFolder();
    if (stage.isEmpty())
        return;
    const QString inner = key.mid(1).chopped(1);
    QString folder = stage + QString(inner).replace(u'\\', u'/') + u'/';
    if (mmFileOper::CreateFolderPath(folder)) {
        QStringList names;
        for (const QString& file : files)
            names << mmFile::StripTrailingSeparator(file).mid(base.size());
        mmFileOper::ShellCopy(this, base, folder, names.join(u'\0'), 0x0614);
        addToArchive(stage, inner + crlf, key);
    }
    QDir(stage).removeRecursively();
}

bool fArcMain::addToArchive(const QString& base, const QString& list, const QString& folderKey)
{
    ArcRunWindows windows(this);
    const ArchiverState& state = TheArchiverState();
    if (!mArcEdit::AddFiles(state.currentArchive, state.currentKind, base, list, &windows))
        return false;
    FillControl(folderKey);
    return true;
}

// ---- Opening and closing ---------------------------------------------------------------------------

void fArcMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    applyShare();
    BrivoShellNotify1->Activate();
    refreshCommands();
}

void fArcMain::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        refreshCommands();
}

void fArcMain::keyPressEvent(QKeyEvent* event)
{
    // The controls are off while a listing is read, so its keys come here.
    if (event->key() == Qt::Key_Escape && m_reading == Reading::Running) {
        m_reading = Reading::Stopped;
        return;
    }
    QWidget::keyPressEvent(event);
}

void fArcMain::closeEvent(QCloseEvent* event)
{
    // A listing being read ends at its next progress call.
    if (m_reading != Reading::Idle)
        m_reading = Reading::Closed;
    BrivoShellNotify1->Terminate();
    tmrOLE.stop();
    m_list->Clear();
    m_tree->SetIndex(nullptr);
    m_index.clear();
    m_listing.reset();
    if (!m_pendingListFile.isEmpty())
        QFile::remove(m_pendingListFile);
    TheArchiverState().busy = false;
    event->accept();
}
