/*
 * Implements the archive browser window: a tree of the archive's folders, a list of the current
 * folder's members in several view styles, an address box, and commands to open, extract, add,
 * delete, drag, copy and paste members. m_contents reads the listing and signals its progress,
 * which the list and tree models follow; the models are cleared before that listing goes away.
 * Changes and extractions go through RunWork, which starts one background run at a time on m_run
 * and hands its status to a completion callback, and a successful change refills the listing at
 * the folder that was current. Members going out are first written into a pending list file. Shell
 * notifications tell when that file lands in a folder, and the members are then extracted there. A
 * single top-level window is kept in s_window, and each nested archive opens in its own child
 * window that owns its extracted copy.
 */
#include "archiver/fArcMain.h"

#include "ui_fArcMain.h"

#include "archiver/ArcErrorBox.h"
#include "archiver/ArcRunWindows.h"
#include "archiver/cArcFilesIn.h"
#include "archiver/cArcListLayout.h"
#include "archiver/cArcMembersOut.h"
#include "archiver/cArcMemberMimeData.h"
#include "archiver/cArchiveListModel.h"
#include "archiver/cArchiveTreeModel.h"
#include "archiver/engine/ArchiverDrivers.h"
#include "archiver/engine/ArchiverSetup.h"
#include "archiver/engine/mArcEdit.h"
#include "archiver/engine/mArcExtract.h"
#include "archiver/engine/cNestedArchive.h"
#include "archiver/engine/mUnPack.h"
#include "archiver/fArcPack.h"
#include "archiver/fArcUnPack.h"
#include "common/boxara/Boxara.h"
#include "common/mmFile.h"
#include "common/mmFileOper.h"
#include "common/mmShellExe.h"
#include "common/ui/mmClipFileCopy.h"
#include "common/ui/mmWindow.h"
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

// The one browser window: which window is open, not what it shows (that is the window's own).
QPointer<fArcMain> s_window;

// Separates the question from the member list in the confirmation boxes.
const QString crlf = QStringLiteral("\r\n");

// Returns the part of the archive path that mmFile::LastPart gives, in native separators. The
// address box shows this name followed by a folder key, and addressEntered strips it off again, so
// both places must use this same form.
QString archiveName(const cArchiveSession& session)
{
    return mmFile::LastPart(QDir::toNativeSeparators(session.archive));
}

} // namespace

// Reuses the existing window unless it is gone or its closeEvent has cleared m_open. The window is
// created without a parent and deletes itself after closing, which nulls the QPointer. When a
// parent is given, it is set again on every call, including for a reused window.
fArcMain* fArcMain::Open(const ArchiverSetup& setup, QWidget* parent)
{
    // A window closed a moment ago goes away by itself: a new one takes its place.
    if (!s_window || !s_window->IsOpen()) {
        s_window = new fArcMain(setup, nullptr);
        s_window->setAttribute(Qt::WA_DeleteOnClose);
    }
    if (parent)
        mmWindow::SetParentWindow(s_window, parent, true);
    return s_window;
}

// Returns null when no window is open or the last one has been deleted.
fArcMain* fArcMain::Instance()
{
    return s_window;
}

// close runs closeEvent, which closes the nested windows, stops the shell notifications and
// removes the pending list file. The direct delete then removes the window at once, without
// waiting for the event loop.
void fArcMain::UnloadAll()
{
    if (!s_window)
        return;
    s_window->close();
    // Also while a listing is read or a run goes: their threads end by themselves.
    delete s_window;
}

// The session starts with kind 0 and no archive, so refreshCommands keeps every command off until
// FillControl is given a real session.
fArcMain::fArcMain(const ArchiverSetup& setup, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , ui(std::make_unique<Ui::fArcMain>())
    , m_setup(setup)
    , m_session {QString(), 0, QString(), QString(), setup.tempFolder}
    , m_run(new ArcRunWindows(this, setup.fontName))
    , m_membersOut(*this, this)
{
    // This must run first, because the models, the layout and the connections below all use the
    // widgets that ui creates.
    ui->setupUi(this);
    m_list = new cArchiveListModel(setup.tempFolder, this);
    m_tree = new cArchiveTreeModel(this);
    // A hidden helper for shell notifications. showEvent activates it, closeEvent terminates it,
    // and its ShellEvent signal feeds onShellEvent.
    BrivoShellNotify1 = new BrivoShellNotify(this);
    BrivoShellNotify1->setObjectName(QStringLiteral("BrivoShellNotify1"));
    BrivoShellNotify1->hide();
    m_filesIn = new cArcFilesIn(*this, this);
    // While a listing grows, both models take in the members that have just arrived.
    connect(&m_contents, &cArchiveContents::Grown, this, [this] {
        m_tree->Grow();
        m_list->Grow();
    });
    connect(&m_contents, &cArchiveContents::Counted, this, [this](int read) {
        ui->sBar1->showMessage(QStringLiteral("Reading archive... ") + QString::number(read) + QStringLiteral(" files"));
    });
    // When a listing is about to be replaced, the models first drop their pointers into the old
    // one, so the views never read freed members.
    connect(&m_contents, &cArchiveContents::Replacing, this, [this] {
        m_list->Clear();
        m_tree->SetIndex(nullptr);
    });
    connect(&m_contents, &cArchiveContents::Finished, this, &fArcMain::onListingEnded);
    // The menu is built after the controls, because it adds its actions to the list views created
    // by setupUi and wired up there.
    setUpControls();
    setUpMenu();
    mmWindow::SetFontName(this, setup.fontName);
}

fArcMain::~fArcMain()
{
    // The views go after the members: they must no longer show the listing.
    m_contents.Cancel();
    // This follows Cancel, so no Grown signal can refill the models after they have been cleared.
    m_list->Clear();
    m_tree->SetIndex(nullptr);
}

void fArcMain::setUpControls()
{
    ui->LV1->setModel(m_list);
    // The layout switches between the details view LV1 and the icon view LV1Icons inside the
    // LV1Views stack, and it also uses InVisLine and the tree.
    m_layout = new cArcListLayout(ui->LV1Views, ui->LV1, ui->LV1Icons, ui->InVisLine, ui->TV1);
    ui->TV1->setModel(m_tree);
    // The headers are made clickable so that sortBy receives the clicks. Stretching of the last
    // column is turned off so the widths set in resetColumns are kept.
    ui->LV1->header()->setSectionsClickable(true);
    ui->LV1->header()->setSortIndicatorShown(true);
    ui->LV1->header()->setStretchLastSection(false);
    // The theme's pictures, or the system list's where the theme has none.
    using Fixed = platform::SystemImageIndex;
    // Takes the theme's icon by name, falling back to the system image list entry at index.
    auto picture = [](const char* name, int index) {
        return QIcon::fromTheme(QString::fromLatin1(name), platform::SystemImageList::icon(index));
    };
    ui->cmdAdd->setIcon(picture("list-add", Fixed::Document));
    ui->cmdExtract->setIcon(picture("archive-extract", Fixed::FolderOpen));
    ui->cmdGoUp->setIcon(picture("go-up", Fixed::Folder));
    ui->cmdTree->setIcon(picture("view-list-tree", Fixed::Computer));
    // On both list views, the view itself is filtered for keys and its viewport for the mouse and
    // for drops. The built-in context menu is off because listMouse pops up mnuEdit on a right
    // press.
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(ui->LV1), static_cast<QAbstractItemView*>(ui->LV1Icons)}) {
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        view->viewport()->setAcceptDrops(true);
        view->setContextMenuPolicy(Qt::NoContextMenu);
    }
    // The tree is filtered so that typed characters are swallowed and a double click on empty
    // space goes up a folder.
    ui->TV1->installEventFilter(this);
    ui->TV1->viewport()->installEventFilter(this);
    connect(ui->LV1->header(), &QHeaderView::sectionClicked, this, &fArcMain::sortBy);
    connect(ui->LV1->selectionModel(), &QItemSelectionModel::selectionChanged, this, &fArcMain::refreshCommands);
    // FolderOf may give a negative number for an invalid index, and showFolderNumber ignores that.
    connect(ui->TV1, &QTreeView::clicked, this, [this](const QModelIndex& i) { showFolderNumber(m_tree->FolderOf(i)); });
    connect(ui->cmbURL->lineEdit(), &QLineEdit::returnPressed, this, &fArcMain::addressEntered);
    connect(ui->cmbURL, &QComboBox::activated, this, &fArcMain::addressEntered);
    connect(ui->cmdGoUp, &QAction::triggered, this, &fArcMain::GoUp);
    connect(ui->cmdTree, &QAction::toggled, ui->TV1, &QWidget::setVisible);
    // Each event carries two items, each with an id list and a path, and both are checked because
    // either one may be the pending list file.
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
    // Style numbers 0 to 3 go to m_layout->SetStyle. The check marks are set again each time the
    // View menu opens, so they also follow style changes made in other ways.
    const QList<QAction*> styles {ui->mnuViewStyle_0, ui->mnuViewStyle_1, ui->mnuViewStyle_2, ui->mnuViewStyle_3};
    for (int style = 0; style < styles.size(); ++style) {
        mnuView->addAction(styles[style]);
        connect(styles[style], &QAction::triggered, this, [this, style] { m_layout->SetStyle(style); });
    }
    connect(mnuView, &QMenu::aboutToShow, this, [this, styles] {
        for (int style = 0; style < styles.size(); ++style)
            styles[style]->setChecked(style == m_layout->Style());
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
    // With no archive kind there is nothing to read. m_fillRoot is the folder key that
    // onListingEnded shows once the read ends.
    if (m_session.kind == 0)
        return;
    m_fillRoot = sRoot;
    m_contents.Read(m_session.kind, m_session.archive, archiveName(m_session));
    // A live read fills the index that is shown now, so the models are reset and pointed at it
    // straight away. Otherwise the old listing stays on screen until onListingEnded.
    if (m_contents.IsLive()) {
        // The members show as they arrive.
        m_list->Clear();
        m_tree->SetIndex(nullptr);
        resetColumns();
        m_tree->SetIndex(&m_contents.Index());
        m_list->ShowFolder(&m_contents.Index(), &m_contents.Listing(), 0);
    }
    setWindowTitle(u' ' + archiveName(m_session));
    // The toolbar, the address box and InVisLine stay off until onListingEnded turns them back on.
    showReading(true);
    ui->sBar1->showMessage(QStringLiteral("Reading archive... 0 files"));
}

// Runs when the read ends, whether it finished, was stopped or failed, and shows m_fillRoot's
// folder, or the root folder 0 when the new listing lacks it.
void fArcMain::onListingEnded(const common::Status& status, bool stopped)
{
    showReading(false);
    if (!m_contents.IsLive()) {
        // The new listing has taken the place of the one shown.
        resetColumns();
        m_tree->SetIndex(&m_contents.Index());
    }
    const int folder = m_contents.Index().folderOf(m_fillRoot);
    showFolderNumber(folder < 0 ? 0 : folder);
    if (stopped)
        ui->sBar1->showMessage(QStringLiteral("Reading stopped after ") + QString::number(m_contents.Listing().Count())
            + QStringLiteral(" files"));
    else
        showStatusOfArchive();
    // The keyboard goes to the members: Enter, Ctrl+E and the arrows work at once.
    activeView()->setFocus(Qt::OtherFocusReason);
    // The box title is the driver's kind name followed by " Message", or " Message" alone when no
    // driver exists for the kind.
    if (!status) {
        const std::unique_ptr<cUnpacker> driver = CreateUnpacker(m_session.kind);
        ArcErrorBox::Show(status, (driver ? driver->KindName() : QString()) + QStringLiteral(" Message"));
    }
    // This is emitted last, after the folder, the status and any error box have been shown.
    emit ListingShown();
}

void fArcMain::showReading(bool reading)
{
    // Only Esc and closing the window act while the listing is read: the commands would read it again.
    for (QWidget* control : {static_cast<QWidget*>(ui->tBar1), static_cast<QWidget*>(ui->cmbURL),
             static_cast<QWidget*>(ui->InVisLine)})
        control->setEnabled(!reading);
}

// Reports only a background run; a listing being read is checked separately through IsReading.
bool fArcMain::IsWorking() const
{
    return m_run->IsRunning();
}

// Refuses, returning false, while a run or a listing read is going; in that case neither work nor
// done is ever called. Otherwise work runs on m_run, failures are reported under errorTitle, and
// done receives the final status.
bool fArcMain::RunWork(cArcJob::Work work, const QString& errorTitle, std::function<void(const common::Status&)> done)
{
    if (m_run->IsRunning() || IsReading())
        return false;
    m_run->Run(std::move(work), errorTitle, std::move(done));
    return true;
}

// The file count comes from the listing. The byte size and the yy/MM/dd hh:mm:ss time come from
// the archive file on disk.
void fArcMain::showStatusOfArchive()
{
    const QFileInfo file(m_session.archive);
    ui->sBar1->showMessage(QStringLiteral("Archive has ") + QString::number(m_contents.Listing().Count())
        + QStringLiteral(" files ") + cArchiveListing::GroupedSize(quint64(file.size())) + QStringLiteral(" Bytes ")
        + file.lastModified().toString(QStringLiteral("yy/MM/dd hh:mm:ss")));
}

// The column set depends on the archive kind. Each width is the column's factor times the pixel
// width of its sample text in LV1's font, truncated: for example, a factor of 1.5 and an 80-pixel
// sample give 120.
void fArcMain::resetColumns()
{
    m_list->SetKind(m_session.kind);
    const QFontMetrics metrics(ui->LV1->font());
    const QList<cArchiveListModel::Column> columns = m_list->Columns();
    for (int c = 0; c < columns.size(); ++c) {
        const cArchiveListModel::Column column = columns[c];
        ui->LV1->setColumnWidth(c,
            int(cArchiveListModel::WidthFactor(column) * metrics.horizontalAdvance(cArchiveListModel::MeasureText(column))));
    }
}

// Returns the root key "\" when the tree has no valid current folder. Add and DeleteMembers use
// this key to return to the same folder after the refill.
QString fArcMain::CurrentKey() const
{
    const int folder = m_tree->FolderOf(ui->TV1->currentIndex());
    return folder < 0 ? QStringLiteral("\\") : m_contents.Index().folder(folder).key;
}

// An unknown key returns false and leaves the view unchanged.
bool fArcMain::ShowFolder(const QString& key)
{
    const int folder = m_contents.Index().folderOf(key);
    if (folder < 0)
        return false;
    showFolderNumber(folder);
    return true;
}

void fArcMain::showFolderNumber(int folder)
{
    // Out-of-range numbers, including the negative ones FolderOf gives for no folder, are ignored.
    if (folder < 0 || folder >= m_contents.Index().folderCount())
        return;
    const QModelIndex node = m_tree->IndexOf(folder);
    ui->TV1->setCurrentIndex(node);
    ui->TV1->expand(node);
    ui->TV1->scrollTo(node);
    const QString address = archiveName(m_session) + m_contents.Index().folder(folder).key;
    // The match is exact and case-sensitive, so the same folder typed with different case becomes
    // its own entry.
    if (ui->cmbURL->findText(address, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0) {
        // A sorted drop-down: typed texts are not kept, shown folders are.
        ui->cmbURL->addItem(address);
        ui->cmbURL->model()->sort(0);
    }
    ui->cmbURL->setCurrentIndex(ui->cmbURL->findText(address, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    // With no members, the tree and the address are updated, but the list, its selection and the
    // commands are left as they were.
    if (m_contents.Index().memberCount() == 0)
        return;
    // Shown by name ascending; the first header click sorts ascending, the next flips. The rows a
    // listing brought in as it was read are there already, in that order.
    if (!m_list->ShowsAllOf(folder))
        m_list->ShowFolder(&m_contents.Index(), &m_contents.Listing(), folder);
    ui->LV1->clearSelection();
    // Set to true so that the first sortBy flips it to false and sorts ascending.
    m_sortDescending = true;
    ui->LV1->header()->setSortIndicator(0, Qt::AscendingOrder);
    refreshCommands();
}

void fArcMain::sortBy(int column)
{
    // A single flag is shared by all columns. Starting from showFolderNumber, the first click on
    // any column sorts ascending, the second descending, and a click on another column continues
    // the alternation instead of starting over.
    m_sortDescending = !m_sortDescending;
    const Qt::SortOrder order = m_sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_list->sort(column, order);
    ui->LV1->header()->setSortIndicator(column, order);
    refreshCommands();
}

// ---- Command states and status ---------------------------------------------------------------------

bool fArcMain::canAdd() const
{
    // A copy taken out of another archive is not changed: the change would be lost with it.
    return !m_nested && (m_session.kind == ArchiverKind::Zip || m_session.kind == ArchiverKind::Lha);
}

void fArcMain::refreshCommands()
{
    // An empty archive path forces the kind to 0, so every command switches off.
    if (m_session.archive.isEmpty())
        m_session.kind = 0;
    const bool open = m_session.kind != 0;
    // Every menu action first follows open, and then Delete and Add are narrowed further below.
    for (QAction* action : mnuEdit->actions())
        action->setEnabled(open);
    ui->cmdExtract->setEnabled(open);
    ui->mnuEditDelete->setEnabled(open && !selectedRows().isEmpty());
    ui->mnuEditAdd->setEnabled(open && canAdd());
    ui->cmdAdd->setEnabled(open && canAdd());
    const int folder = m_tree->FolderOf(ui->TV1->currentIndex());
    // Up is available only below the root, which is folder 0, so it stays off for the root or when
    // no folder is current.
    ui->cmdGoUp->setEnabled(folder > 0);
}

void fArcMain::selectionStatus()
{
    ui->sBar1->showMessage(QString::number(selectedRows().size()) + QStringLiteral(" Objects are selected."));
    refreshCommands();
}

// In the details view a selected row gives one index per column, so the rows are sorted and the
// duplicates removed. For example, rows 2 and 5 with three columns give six indexes, which become
// [2, 5].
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

// The keys are returned in row order, as the list currently shows and sorts them.
QStringList fArcMain::selectedKeys() const
{
    QStringList keys;
    for (int row : selectedRows())
        keys << m_list->Key(row);
    return keys;
}

QAbstractItemView* fArcMain::activeView() const
{
    // This is the current page of the LV1Views stack; qobject_cast gives null if that page is not
    // an item view.
    return qobject_cast<QAbstractItemView*>(ui->LV1Views->currentWidget());
}

void fArcMain::invertSelection()
{
    QItemSelectionModel* selection = ui->LV1->selectionModel();
    const int rows = m_list->rowCount();
    if (rows > 0) {
        // Toggle is applied over the whole rectangle of rows and columns, which flips every cell
        // and so inverts whole rows. An empty list only updates the status.
        const QItemSelection all(m_list->index(0, 0), m_list->index(rows - 1, m_list->columnCount() - 1));
        selection->select(all, QItemSelectionModel::Toggle);
    }
    selectionStatus();
}

// Accepts either a full address or a bare key: a leading archive name is stripped regardless of
// case, so that name followed by "\docs" becomes "\docs".
void fArcMain::addressEntered()
{
    QString text = ui->cmbURL->currentText();
    if (text.isEmpty())
        return;
    const QString name = archiveName(m_session);
    if (text.startsWith(name, Qt::CaseInsensitive))
        text.remove(0, name.size());
    // Entering the folder that is already shown does nothing.
    if (text.compare(CurrentKey(), Qt::CaseInsensitive) == 0)
        return;
    // A folder the archive does not have leaves the window as it is.
    const int folder = m_contents.Index().findFolder(cArchiveIndex::PathKey(text));
    // Showing the current folder again also sets the address box back to its address, which drops
    // an unknown typed text.
    showFolderNumber(folder >= 0 ? folder : m_tree->FolderOf(ui->TV1->currentIndex()));
}

// ---- Going up and opening ------------------------------------------------------------------------

void fArcMain::GoUp()
{
    // At the root, or with no current folder, there is no parent to move to.
    const int folder = m_tree->FolderOf(ui->TV1->currentIndex());
    if (folder > 0)
        showFolderNumber(m_contents.Index().folder(folder).parent);
}

void fArcMain::OpenItem(int row)
{
    // Ignored while this window's own drag is running, and for rows outside the list, such as the
    // -1 that an invalid current index gives.
    if (m_dragRunning || row < 0 || row >= m_list->rowCount())
        return;
    if (m_list->IsFolder(row)) {
        showFolderNumber(m_list->Number(row));
        return;
    }
    const cArchiveSession session = m_session;
    // Removes the key's leading separator to get the member name that the extraction takes.
    const QString member = m_list->Key(row).mid(1);
    // Only the unpacker kinds enabled in the setup count when deciding whether the extracted file
    // is itself an archive.
    const qint32 readable = m_setup.effectiveMask() & ArchiverKind::Unpackers;
    struct Opened {
        QString file;
        qint32 kind = 0;
        std::unique_ptr<cNestedArchive> nested;  // goes with the run when it is not taken
    };
    // The work and done callbacks run at different times, so the result is shared through a
    // pointer, while the session and member name are captured as copies so later changes to the
    // window do not reach the run.
    auto opened = std::make_shared<Opened>();
    RunWork(
        [session, member, readable, opened](ArcRunUi& progress) -> common::Status {
            common::Result<QString> extracted = mArcExtract::ExtractMember(session, member, &progress);
            if (!extracted)
                return extracted.error();
            opened->file = *extracted;
            // Its first bytes are read here, off the window's thread; a file that only has an
            // archive's name opens as any file does.
            opened->kind = KindOfArchiveFile(opened->file) & readable;
            const std::unique_ptr<cUnpacker> driver = CreateUnpacker(opened->kind);
            // Only a file whose driver confirms it as an archive is adopted as a nested copy; any
            // other file goes to the shell.
            if (driver && driver->CheckArchive(opened->file))
                opened->nested = cNestedArchive::Adopt(opened->file, session.tempFolder);
            return {};
        },
        QStringLiteral("Extraction Message"),
        [this, opened](const common::Status& status) {
            // Failures have already been reported by the run under "Extraction Message".
            if (!status)
                return;
            if (opened->nested)
                openNested(std::move(opened->nested), opened->kind);
            else
                mmShellExe::OpenDocument(opened->file, false);
        });
}

void fArcMain::openNested(std::unique_ptr<cNestedArchive> nested, qint32 kind)
{
    // A separate window outside s_window, so Open does not reuse it.
    auto* window = new fArcMain(m_setup, nullptr);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // A child of this window: closing or unloading this one takes it and its copy along.
    mmWindow::SetParentWindow(window, this, true);
    // The session is copied from this one, with the nested copy as the archive, the detected kind,
    // and an empty file list.
    cArchiveSession& session = window->m_session;
    session = m_session;
    session.archive = nested->Archive();
    session.kind = kind;
    session.fileList.clear();
    // The window owns the copy; its non-null m_nested also makes canAdd false, so the copy is
    // never changed.
    window->m_nested = std::move(nested);
    window->show();
    window->raise();
    window->FillControl(QStringLiteral("\\"));
}

QString fArcMain::NestedCopyFolder() const
{
    // Empty for a window that shows an archive file directly.
    return m_nested ? m_nested->PrivateFolder() : QString();
}

// ---- Extract and add -----------------------------------------------------------------------------

void fArcMain::Extract()
{
    // Runs the modal extraction dialog, preset with the session's folder and the selected keys as
    // a selection list, which is empty when nothing is selected.
    if (m_session.kind == 0 || IsWorking())
        return;
    fArcUnPack dialog(m_session, m_setup.fontName, this);
    dialog.SetFolder(m_session.folder);
    dialog.SetFiles(mUnPack::SelectionList(selectedKeys()));
    mmWindow::CenterOnScreen(&dialog);
    dialog.ShowModal();
}

void fArcMain::Add()
{
    if (!canAdd() || IsWorking())
        return;
    // The current folder is kept so the refill can return to it. The file list is cleared so the
    // dialog starts empty.
    const QString folder = CurrentKey();
    m_session.fileList.clear();
    fArcPack dialog(m_setup, m_session, this);
    dialog.SetAddOnly(true);
    platform::ShowModal(&dialog, dialog.windowTitle(), [&dialog] { return dialog.exec(); });
    // Any outcome except cancel refills, since the dialog may have changed the archive.
    if (!dialog.Canceled())
        FillControl(folder);
}

// ---- Delete --------------------------------------------------------------------------------------

void fArcMain::DeleteMembers()
{
    // Works only on a changeable archive, with a selection, and when no run is going.
    if (!canAdd() || selectedRows().isEmpty() || IsWorking())
        return;
    const QString list = mUnPack::SelectionList(selectedKeys());
    // Boxara returns the index of the button pressed; anything other than 0, which is "&Yes",
    // cancels.
    if (Boxara::instance().Show(QStringLiteral("Delete the following files/folders ? ") + crlf + crlf + list,
            QStringLiteral("Deleting..."), QStringLiteral("&Yes"), QStringLiteral("&No"))
        != 0)
        return;
    const QString folder = CurrentKey();
    const cArchiveSession session = m_session;
    RunWork(
        [session, list](ArcRunUi& progress) {
            // Runs on a copy of the session, so it is unaffected by anything the window does
            // during the run.
            return mArcEdit::DeleteMembers(session.archive, session.kind, list, session.tempFolder, &progress);
        },
        QStringLiteral("Arcvault"),
        [this, folder](const common::Status& status) {
            // Refilling only on success keeps the current listing after a failure, which is shown
            // under the "Arcvault" title.
            if (status)
                FillControl(folder);
        });
}

// ---- Keys and the mouse in the list ----------------------------------------------------------------

bool fArcMain::eventFilter(QObject* watched, QEvent* event)
{
    // Routes events by source: list-view keys go to listKey, and list-viewport events go to
    // listMouse and then, when that declines, to listDrop.
    const bool list = watched == ui->LV1 || watched == ui->LV1Icons;
    const bool listPort = watched == ui->LV1->viewport() || watched == ui->LV1Icons->viewport();
    if (list && event->type() == QEvent::KeyPress)
        return listKey(static_cast<QKeyEvent*>(event));
    if (watched == ui->TV1 && event->type() == QEvent::KeyPress) {
        // Typed characters do not search the tree.
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Returning true swallows printable keys; navigation keys still reach the tree.
        return !text.isEmpty() && text.at(0).isPrint();
    }
    // A double click on empty tree space goes up one folder, the same as in the list.
    if (watched == ui->TV1->viewport() && event->type() == QEvent::MouseButtonDblClick
        && !ui->TV1->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint()).isValid()) {
        GoUp();
        return true;
    }
    if (listPort)
        return listMouse(watched, event) || listDrop(event);
    return QWidget::eventFilter(watched, event);
}

// Returning false leaves the key to the view itself, such as arrows, or C and V without Ctrl.
bool fArcMain::listKey(QKeyEvent* key)
{
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // An invalid current index gives row -1, which OpenItem ignores.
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

// Overrides the view's own press handling so that a drag can carry the whole selection. Presses
// with Ctrl or Shift, or on empty space other than a right press, fall through to the view's
// default handling.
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
        // A press on an item that is already selected keeps the multi-selection, so that dragging
        // from it takes all the selected members.
        if (!view->selectionModel()->isSelected(index)) {
            view->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        }
        selectionStatus();
        if (mouse->button() == Qt::RightButton) {
            mnuEdit->popup(mouse->globalPosition().toPoint());
            return true;
        }
        // A left press arms a drag from this point; the event is consumed so the view does not
        // change the selection itself.
        m_dragging = mouse->button() == Qt::LeftButton;
        m_pressAt = mouse->position().toPoint();
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Moves shorter than the system drag distance are swallowed while a drag is armed; a
        // longer move starts the drag.
        if (!m_dragging || (mouse->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance())
            return m_dragging;
        startDrag();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const QModelIndex index = view->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        // m_dragging is still set only if no drag started, because startDrag clears it.
        if (m_dragging && index.isValid()) {
            // A click that did not drag selects its item alone.
            view->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        }
        m_dragging = false;
        if (index.isValid())
            selectionStatus();
        // The release still reaches the view so it can finish its own handling.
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

void fArcMain::membersOut(std::function<void(QMimeData*)> handOn)
{
    // Nothing happens with an empty selection or while a run is going.
    const QStringList keys = selectedKeys();
    if (keys.isEmpty() || IsWorking())
        return;
    const QString list = mUnPack::SelectionList(keys);
    // Only one list file is pending at a time, so the previous one is removed before the new one
    // is written.
    if (!m_pendingListFile.isEmpty())
        QFile::remove(m_pendingListFile);
    m_pendingListFile = mUnPack::WriteListFile(m_session.tempFolder, list);
    // Captured by value, so a late callback removes only its own file, and forgetListFile clears
    // m_pendingListFile only if it still names that file.
    const QString listFile = m_pendingListFile;
    // Nothing came out: nothing names the list file any more.
    m_membersOut.Extract(keys, list, listFile, std::move(handOn), [this, listFile] { forgetListFile(listFile); });
}

void fArcMain::forgetListFile(const QString& listFile)
{
    QFile::remove(listFile);
    if (m_pendingListFile == listFile)
        m_pendingListFile.clear();
}

void fArcMain::startDrag()
{
    // Cleared at once, so the release after a drag does not narrow the selection.
    m_dragging = false;
    // The members come out first; the drag starts when they are there, if the button is still down.
    membersOut([self = QPointer<fArcMain>(this)](QMimeData* data) {
        // The members may take time to come out: if the window has gone or the left button is no
        // longer down by then, the data is discarded and no drag starts.
        if (!self || !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
            delete data;
            return;
        }
        // While the drag runs, the window's own viewports refuse drops and OpenItem is ignored, so
        // members cannot be dropped back into their own archive.
        self->m_dragRunning = true;
        for (QWidget* port : {self->ui->LV1->viewport(), self->ui->LV1Icons->viewport()})
            port->setAcceptDrops(false);
        auto* drag = new QDrag(self);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction);
        // exec blocks until the drop; the window may have been deleted in the meantime, hence the
        // check.
        if (!self)
            return;
        self->m_dragRunning = false;
        for (QWidget* port : {self->ui->LV1->viewport(), self->ui->LV1Icons->viewport()})
            port->setAcceptDrops(true);
    });
}

void fArcMain::CopyOut()
{
    // The clipboard takes ownership of the data.
    membersOut([](QMimeData* data) { QApplication::clipboard()->setMimeData(data); });
}

void fArcMain::onShellEvent(const platform::ItemIdList& pidl, const QString& path)
{
    // LandedListFile::TakeBack returns a folder only when the event concerns the pending list file
    // landing there.
    if (const auto target = platform::LandedListFile::TakeBack(m_pendingListFile, m_session.tempFolder, pidl, path))
        extractDroppedList(*target);
}

void fArcMain::extractDroppedList(const QString& target)
{
    // The list is read before asking, and it is shown with backslashes in place of slashes.
    const QString list = mmFile::ReadTextFile(m_pendingListFile);
    if (Boxara::instance().Show(QStringLiteral("Extract following files and folders ?") + crlf
                + QStringLiteral("If files already exist, they will be overwritten.") + crlf + crlf
                + QString(list).replace(u'/', u'\\'),
            QStringLiteral("Extracting..."), QStringLiteral("&Yes"), QStringLiteral("&No"))
        == 1)
        return;
    extractListTo(target);
}

void fArcMain::extractListTo(const QString& target)
{
    // Captured by value, so the done callback removes exactly the file used here.
    const QString listFile = m_pendingListFile;
    m_membersOut.ExtractInto(listFile, target, [this, listFile] { forgetListFile(listFile); });
}

// ---- Files in: drop and paste ----------------------------------------------------------------------

bool fArcMain::listDrop(QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        // Drops are offered as a copy, and the events are always consumed so the view adds no
        // handling of its own.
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
    // The archive can take files only if it is changeable and its listing has at least one folder.
    return m_filesIn->CanTake(paths, canAdd() && m_contents.Index().folderCount() > 0);
}

bool fArcMain::AcceptFiles(const QStringList& paths)
{
    if (!canTake(paths))
        return false;
    m_filesIn->Accept(paths);
    return true;
}

bool fArcMain::PasteIn()
{
    QStringList files;
    mmClipFileCopy::GetFilesFromClipboard(files);
    // A paste whose first file is this window's own pending list file is refused, so members are
    // not pasted back into their archive.
    return !files.isEmpty() && files.first() != m_pendingListFile && AcceptFiles(files);
}

// ---- Opening and closing ---------------------------------------------------------------------------

void fArcMain::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // ApplyShare is called when the window is shown, and the shell notifications start only then.
    m_layout->ApplyShare();
    BrivoShellNotify1->Activate();
    refreshCommands();
}

void fArcMain::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The state is refreshed whenever the window becomes active, since things may have changed
    // while another window was in front.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        refreshCommands();
}

void fArcMain::keyPressEvent(QKeyEvent* event)
{
    // The controls are off while a listing is read, so its keys come here.
    if (event->key() == Qt::Key_Escape && IsReading()) {
        // Stopping ends the read early; onListingEnded then shows how many members were read so
        // far.
        m_contents.Stop();
        return;
    }
    QWidget::keyPressEvent(event);
}

void fArcMain::closeEvent(QCloseEvent* event)
{
    // The windows opened from this one close first, each cleaning up after itself; deleting
    // them with this one alone would leave their list files behind.
    for (fArcMain* nested : findChildren<fArcMain*>(QString(), Qt::FindDirectChildrenOnly))
        nested->close();
    // A listing being read and a run going end here; their threads end by themselves.
    m_run->Cancel();
    // After this, no shell events arrive and no dropped files are taken in.
    BrivoShellNotify1->Terminate();
    m_filesIn->Stop();
    // The models let go before the contents they point into are cleared.
    m_list->Clear();
    m_tree->SetIndex(nullptr);
    m_contents.Clear();
    if (!m_pendingListFile.isEmpty())
        QFile::remove(m_pendingListFile);
    // Tells Open to make a new window instead of reusing this one.
    m_open = false;
    event->accept();
}
