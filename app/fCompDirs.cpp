/*
 * Compares two folder trees through cDirCompare and shows the results in six lists. The lists are
 * indexed n = 2 * tab + side, with the tabs missing, newer and identical and side 0 left, 1 right;
 * a hidden fourth tab lists errors. A timer drives the comparison by calling Step until it reports
 * no more work, while its signals fill the lists, log unreadable folders and end the run. Copy and
 * delete act on the roots kept in m_listed, recheck each selected row on disk, then compare again.
 */
#include "app/fCompDirs.h"

#include "app/AppSettings.h"
#include "app/compare/cCompareListModel.h"
#include "app/compare/cRowCheck.h"
#include "common/mmFile.h"
#include "common/mmFileOper.h"
#include "common/ui/mmShellMenu.h"
#include "common/ui/mmWindow.h"
#include "platform/core/MountTable.h"
#include "platform/core/SystemErrorText.h"
#include "platform/prompt/Prompt.h"
#include "platform/prompt/SystemMessageBox.h"
#include "platform/shell/FileTypes.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/shell/SystemImageList.h"

#include "ui_fCompDirs.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeView>

namespace {

// Button text and tooltip for one results tab, each indexed by side: 0 for the left action button,
// 1 for the right.
struct TabActions {
    const char* caption[2];
    const char* toolTip[2];
};

// One entry per results tab, in tab order; the errors tab has none, so SSTab1_Click must never
// index it.
constexpr TabActions tabActions[3] = {
    {{"Copy >>", "<< Copy"}, {"Copy missing files to right", "Copy missing files to left"}},
    {{"Update >>", "<< Update"}, {"Copy newer files to right", "Copy newer files to left"}},
    {{"Delete Left", "Delete Right"}, {"Delete files in left", "Delete files in right"}},
};

constexpr int ErrorsTab = 3;

// A folder text the compare button may take: an existing folder, or one on a share that may hang,
// which the comparison checks off the window's thread.
bool maybeFolder(const QString& path)
{
    return platform::MayHang(path) || mmFile::IsFolder(path);
}
// While the trees are read the window only shows where they are, this often.
constexpr int WalkPollMs = 50;
// The picker's flags: file system folders only, computers allowed.
constexpr quint32 PickFolderFlags = 0x1001;
constexpr int ColumnWidths[cCompareListModel::ColumnCount] = {150, 100, 90, 150};

} // namespace

fCompDirs::fCompDirs(QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::fCompDirs>())
{
    ui->setupUi(this);
    // The list order gives n: LVS_0 and LVS_1 are the missing tab's left and right lists, and
    // LVS_4 and LVS_5 the identical tab's.
    m_lists = {ui->LVS_0, ui->LVS_1, ui->LVS_2, ui->LVS_3, ui->LVS_4, ui->LVS_5};
    for (int n = 0; n < cDirCompare::ListCount; ++n)
        setUpList(n);
    ui->SSTab1->setTabVisible(ErrorsTab, false);
    const QIcon folderPicture = platform::SystemImageList::icon(platform::FileTypes::iconIndexOfPath(QDir::rootPath(), false, true));
    for (QToolButton* button : {ui->cmdFolder_0, ui->cmdFolder_1})
        button->setIcon(QIcon::fromTheme(QStringLiteral("folder-open"), folderPicture));
    if (parent) {
        // 90 % by 60 % of the owner window; for example, 1000 by 800 gives 900 by 480.
        resize(parent->window()->width() * 9 / 10, parent->window()->height() * 6 / 10);
        mmWindow::CenterOnOwner(this, parent);
    }
    mmWindow::SetFontName(this, AppSettings().FontName);

    connect(ui->cmdCompare, &QPushButton::clicked, this, &fCompDirs::cmdCompare_Click);
    connect(ui->cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->cmdFolder_0, &QToolButton::clicked, this, [this] { cmdFolder_Click(0); });
    connect(ui->cmdFolder_1, &QToolButton::clicked, this, [this] { cmdFolder_Click(1); });
    connect(ui->cmdAction_0, &QPushButton::clicked, this, [this] { cmdAction_Click(0); });
    connect(ui->cmdAction_1, &QPushButton::clicked, this, [this] { cmdAction_Click(1); });
    connect(ui->txtPath_0, &QLineEdit::textChanged, this, &fCompDirs::txtPath_Change);
    connect(ui->txtPath_1, &QLineEdit::textChanged, this, &fCompDirs::txtPath_Change);
    connect(ui->SSTab1, &QTabWidget::currentChanged, this, &fCompDirs::SSTab1_Click);

    connect(&m_compare, &cDirCompare::Progress, this, &fCompDirs::SetStatus);
    // Each batch of rows reported for list n is appended to that list's model as it arrives.
    connect(&m_compare, &cDirCompare::Listed, this, [this](int n, const CompareRecords& rows) { Items(n).Append(rows); });
    connect(&m_compare, &cDirCompare::FolderFailed, this, &fCompDirs::OnFolderFailed);
    connect(&m_compare, &cDirCompare::Finished, this, &fCompDirs::OnFinished);
    connect(&m_compare, &cDirCompare::Refused, this, &fCompDirs::OnRefused);
    // Only a running timer is restarted, so a Ready that comes after the run has ended or been
    // refused starts nothing.
    connect(&m_compare, &cDirCompare::Ready, this, [this] {
        if (m_slices.isActive())
            m_slices.start(0);
    });
    // Each tick runs one Step, and false ends the ticking. While the trees are still walked the
    // ticks slow to WalkPollMs; otherwise they come back to back, with events handled between
    // them.
    connect(&m_slices, &QTimer::timeout, this, [this] {
        if (!m_compare.Step())
            m_slices.stop();
        else
            m_slices.setInterval(m_compare.Walking() ? WalkPollMs : 0);
    });

    // The window sees Esc before any of its controls.
    for (QWidget* control : findChildren<QWidget*>())
        control->installEventFilter(this);
    txtPath_Change();
}

fCompDirs::~fCompDirs() = default;

void fCompDirs::setUpList(int n)
{
    m_items[n] = new cCompareListModel(this);
    // -1 marks the list as unsorted, so the first header click sorts ascending.
    m_sortColumn[n] = -1;
    m_sortOrder[n] = Qt::AscendingOrder;
    QTreeView* view = m_lists[n];
    view->setModel(m_items[n]);
    QHeaderView* header = view->header();
    header->setSectionsClickable(true);
    header->setStretchLastSection(false);
    for (int column = 0; column < cCompareListModel::ColumnCount; ++column)
        header->resizeSection(column, ColumnWidths[column]);
    connect(header, &QHeaderView::sectionClicked, this, [this, n](int column) { LVS_ColumnClick(n, column); });
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, n] { LVS_SelectionChanged(n); });
}

void fCompDirs::FirstDir(const QString& folder)
{
    ui->txtPath_0->setText(mmFile::AddTrailingSeparator(folder));
}

void fCompDirs::SecondDir(const QString& folder)
{
    ui->txtPath_1->setText(mmFile::AddTrailingSeparator(folder));
}

void fCompDirs::Show(QWidget* mainWindow, const QString& leftFolder, const QString& rightFolder)
{
    fCompDirs window(mainWindow);
    window.FirstDir(leftFolder);
    window.SecondDir(rightFolder);
    platform::ShowModal(&window, window.windowTitle(), [&window] { return window.exec(); });
}

QPushButton* fCompDirs::cmdAction(int k) const
{
    return k == 0 ? ui->cmdAction_0 : ui->cmdAction_1;
}

QString fCompDirs::Root(int k) const
{
    // The trailing separator makes "/a" and "/a/" compare equal and lets relative folders be
    // appended directly.
    return mmFile::AddTrailingSeparator((k == 0 ? ui->txtPath_0 : ui->txtPath_1)->text());
}

QString fCompDirs::ListedRoot(int k) const
{
    // These are the roots of the last started comparison, not the text boxes, which the user may
    // have edited since; row paths are relative to these roots.
    return k == 0 ? m_listed.LeftRoot : m_listed.RightRoot;
}

void fCompDirs::SetStatus(const QString& text)
{
    ui->sBar1->showMessage(text.toUpper());
}

QList<int> fCompDirs::SelectedRows(int n) const
{
    QList<int> rows;
    for (const QModelIndex& index : LVS(n)->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The selected rows of list n that still hold on disk; the user hears how many were left out.
QList<int> fCompDirs::RowsThatHold(int n) const
{
    // side is the list's place in its tab and n / 2 is the tab (0 missing, 1 newer, 2 identical);
    // own and other are the row's folder under each listed root.
    const int side = n % 2;
    QList<int> rows;
    const QList<int> selected = SelectedRows(n);
    for (const int row : selected) {
        const CompareRecord& record = Items(n).Record(row);
        const QString own = ListedRoot(side) + record.RelFolder;
        const QString other = ListedRoot(1 - side) + record.RelFolder;
        // Every row must still match its listed size and time. Newer rows also need the other side
        // still older beyond the tolerance: with 2 seconds, own time 100 and other time 99 fails,
        // since 1 is not above 2. Identical rows need a copy within the tolerance that is not a
        // link to this file.
        const bool holds = cRowCheck::Unchanged(own, record)
            && (n / 2 != 1 || cRowCheck::OlderThere(other, record, m_listed.ToleranceSeconds))
            && (n / 2 != 2 || cRowCheck::CopyThere(own, other, record, m_listed.ToleranceSeconds));
        if (holds)
            rows.append(row);
    }
    if (rows.size() < selected.size())
        platform::SystemMessageBox(QStringLiteral("%1 of the selected files are left alone: they or their counterparts in the "
                                                  "other folder changed since the comparison, or the counterpart is only a "
                                                  "link to the file.\r\n\r\nCompare again to see both folders as they are now.")
                                       .arg(selected.size() - rows.size()),
                                   QStringLiteral("Compare Directories"), platform::MB_OK | platform::MB_ICONINFORMATION);
    return rows;
}

void fCompDirs::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    // The first showing compares the two folders it was given. Later activations leave the
    // results alone: comparing again would throw away the user's selections (and a press of
    // the compare command while one runs would stop it).
    m_shown = true;
    // Equal roots, such as two empty boxes, leave the window uncompared; the single shot lets the
    // show finish first.
    if (Root(0) != Root(1))
        QTimer::singleShot(0, this, &fCompDirs::cmdCompare_Click);
}

void fCompDirs::keyPressEvent(QKeyEvent* event)
{
    // Esc stops a comparison and never closes the window with its results.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool fCompDirs::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses are examined; the filter sits on every child that existed at construction.
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Esc stops only while a run is going; otherwise it goes on to the control and, if that
    // control does not use it, to keyPressEvent.
    if (key->key() == Qt::Key_Escape && m_compare.Running()) {
        m_compare.Stop();
        return true;
    }
    const auto list = std::find(m_lists.begin(), m_lists.end(), watched);
    if (list != m_lists.end() && key->key() == Qt::Key_I && key->modifiers() == Qt::ControlModifier) {
        InvertSelection(int(list - m_lists.begin()));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void fCompDirs::done(int result)
{
    // Every way of closing passes here. The timer stops before StopNow so that no tick runs Step
    // afterwards, and the lists are emptied before the dialog closes.
    SetStatus(QStringLiteral("Unloading files... Wait a second !"));
    m_slices.stop();
    m_compare.StopNow();
    ClearLists();
    QDialog::done(result);
}

void fCompDirs::cmdCompare_Click()
{
    // Results are shown from the first tab. A click while a run is going acts as Stop, matching
    // the button's caption.
    ui->SSTab1->setCurrentIndex(0);
    if (m_compare.Running()) {
        m_compare.Stop();
        return;
    }
    // A click also needs a non-empty name pattern; without one nothing happens and the old results
    // stay.
    if (maybeFolder(Root(0)) && maybeFolder(Root(1)) && !ui->txtSpec->text().isEmpty())
        Compare();
}

void fCompDirs::Compare()
{
    if (m_compare.Running()) {
        m_compare.Stop();
        return;
    }
    cDirCompare::Request request;
    request.LeftRoot = Root(0);
    request.RightRoot = Root(1);
    request.Pattern = ui->txtSpec->text();
    request.Recurse = ui->chkSubDir->isChecked();
    request.ToleranceSeconds = ui->chkTolerance->isChecked() ? 2 : 0;
    const cDirCompare::Refusal refusal = m_compare.Start(request);
    const QString refusalText = cDirCompare::RefusalText(refusal);
    // A refusal without text returns before the lists are cleared, so earlier results stay. A
    // refusal with text clears the lists and shows why.
    if (refusal != cDirCompare::Refusal::None && refusalText.isEmpty())
        return;
    ClearLists();
    // Stored before the run starts, since every row's paths and every action's roots come from it.
    m_listed = request;
    if (refusal != cDirCompare::Refusal::None) {
        SetStatus(refusalText);
        return;
    }
    ui->cmdCompare->setText(QStringLiteral("&Stop"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_slices.start(0);
}

void fCompDirs::OnFolderFailed(int side, const QString& folder, int error)
{
    auto* row = new QTreeWidgetItem(ui->LVErrors, {folder, side == cDirCompare::Left ? QStringLiteral("Left") : QStringLiteral("Right"),
                                                   platform::SystemErrorText(error)});
    row->setIcon(0, ui->cmdFolder_0->icon());
}

void fCompDirs::OnRefused(cDirCompare::Refusal refusal)
{
    m_slices.stop();
    ui->cmdCompare->setText(QStringLiteral("&Compare"));
    QApplication::restoreOverrideCursor();
    SetStatus(cDirCompare::RefusalText(refusal));
    emit ComparisonEnded();
}

void fCompDirs::OnFinished(bool stopped)
{
    m_slices.stop();
    ui->cmdCompare->setText(QStringLiteral("&Compare"));
    QApplication::restoreOverrideCursor();
    // The errors tab appears only when the run logged at least one unreadable folder, whether or
    // not the run was stopped.
    ui->SSTab1->setTabVisible(ErrorsTab, ui->LVErrors->topLevelItemCount() > 0);
    if (stopped) {
        SetStatus(QStringLiteral("User stopped comparison."));
    } else {
        // After a full run the first tab with rows on either side is shown; for example, no
        // missing files but some newer ones opens the newer tab. With no rows at all the current
        // tab stays.
        for (int tab = 0; tab < 3; ++tab) {
            if (Items(2 * tab).Count() || Items(2 * tab + 1).Count()) {
                ui->SSTab1->setCurrentIndex(tab);
                break;
            }
        }
        const QString summary = Summary();
        SetStatus(summary);
        setWindowTitle(summary.toUpper());
    }
    emit ComparisonEnded();
}

QString fCompDirs::Summary() const
{
    // Counts pair left and right for each tab, so "Missing Files (3/0)" means three rows in the
    // left missing list and none in the right.
    QString text = QStringLiteral("Missing Files (%1/%2), Newer Files (%3/%4), Identical Files (%5/%6)")
                       .arg(Items(0).Count()).arg(Items(1).Count()).arg(Items(2).Count())
                       .arg(Items(3).Count()).arg(Items(4).Count()).arg(Items(5).Count());
    if (const int failed = ui->LVErrors->topLevelItemCount())
        text += QStringLiteral(", Unreadable Folders (%1)").arg(failed);
    return text;
}

void fCompDirs::ClearLists()
{
    for (cCompareListModel* items : m_items)
        items->Clear();
    for (int n = 0; n < cDirCompare::ListCount; ++n) {
        m_sortColumn[n] = -1;
        LVS(n)->header()->setSortIndicatorShown(false);
    }
    ui->LVErrors->clear();
    ui->SSTab1->setTabVisible(ErrorsTab, false);
    ui->cmdAction_0->setEnabled(false);
    ui->cmdAction_1->setEnabled(false);
}

void fCompDirs::txtPath_Change()
{
    const QString left = Root(0);
    const QString right = Root(1);
    // While a run is going the button stays enabled, because it is the Stop button. Otherwise both
    // roots must plausibly be folders and must differ.
    ui->cmdCompare->setEnabled(m_compare.Running() || (maybeFolder(left) && maybeFolder(right) && left != right));
    setWindowTitle(QStringLiteral("Compare Directories"));
    ui->sBar1->clearMessage();
}

void fCompDirs::cmdFolder_Click(int k)
{
    const QString folder = mmShellMenu::BrowseForFolder(this, QStringLiteral("Select Folder"), PickFolderFlags, {});
    if (folder.isEmpty())
        return;
    (k == 0 ? ui->txtPath_0 : ui->txtPath_1)->setText(mmFile::AddTrailingSeparator(folder));
    // The old results no longer match the chosen folder, so they are cleared at once; cancelling
    // the picker leaves them.
    ClearLists();
}

void fCompDirs::SSTab1_Click()
{
    const int tab = ui->SSTab1->currentIndex();
    for (int k = 0; k < 2; ++k) {
        if (tab >= ErrorsTab) {
            cmdAction(k)->setEnabled(false);
            continue;
        }
        cmdAction(k)->setText(QString::fromLatin1(tabActions[tab].caption[k]));
        cmdAction(k)->setToolTip(QString::fromLatin1(tabActions[tab].toolTip[k]));
        LVS_SelectionChanged(2 * tab + k);
    }
}

void fCompDirs::LVS_SelectionChanged(int n)
{
    // Lists outside the current tab never change the buttons, which belong to whichever tab is
    // shown.
    if (n / 2 != ui->SSTab1->currentIndex())
        return;
    const qsizetype selected = LVS(n)->selectionModel()->selectedRows().size();
    cmdAction(n % 2)->setEnabled(selected > 0);
    if (!m_compare.Running())
        SetStatus(QStringLiteral("%1 files selected.").arg(selected));
}

void fCompDirs::InvertSelection(int n)
{
    if (Items(n).Count() == 0)
        return;
    // A selection spanning every row and column is toggled, which flips each row: selected rows
    // drop out and the others become selected.
    const QItemSelection all(Items(n).index(0, 0), Items(n).index(Items(n).Count() - 1, cCompareListModel::ColumnCount - 1));
    LVS(n)->selectionModel()->select(all, QItemSelectionModel::Toggle);
}

void fCompDirs::LVS_ColumnClick(int n, int column)
{
    const platform::WaitCursor wait;
    SetStatus(QStringLiteral("Sorting by column %1...  Wait a second !").arg(column + 1));
    // A second click on the ascending column makes it descending, and any other click sorts
    // ascending; a column clicked three times gives ascending, descending, ascending.
    m_sortOrder[n] = m_sortColumn[n] == column && m_sortOrder[n] == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                       : Qt::AscendingOrder;
    m_sortColumn[n] = column;
    Items(n).Sort(column, m_sortOrder[n]);
    LVS(n)->header()->setSortIndicatorShown(true);
    LVS(n)->header()->setSortIndicator(column, m_sortOrder[n]);
    SetStatus(QStringLiteral("Sorted by column %1").arg(column + 1));
}

void fCompDirs::cmdAction_Click(int k)
{
    const int tab = ui->SSTab1->currentIndex();
    // No action runs on the errors tab or during a run, while rows may still be arriving.
    if (tab >= ErrorsTab || m_compare.Running())
        return;
    {
        const platform::WaitCursor wait;
        FirstDir(ui->txtPath_0->text());
        SecondDir(ui->txtPath_1->text());
        // The identical tab deletes; the missing and newer tabs copy from list 2 * tab + k.
        if (tab == 2)
            DeleteAction(k);
        else
            CopyAction(k, 2 * tab + k);
    }
    // Whatever the copy or delete did, a new comparison shows where things stand.
    if (isVisible())
        Compare();
}

void fCompDirs::CopyAction(int side, int n)
{
    const QString sourceRoot = ListedRoot(side);
    const QString targetRoot = ListedRoot(1 - side);
    const QList<int> rows = RowsThatHold(n);
    SetStatus(QStringLiteral("Collecting folders..."));
    QStringList folders;
    QHash<QString, QStringList> entries;
    // Groups the files by relative folder, with folders in first-seen order. For example, rows
    // a/x, b/y, a/z give folders a/ then b/, with a/ holding a/x and a/z; the names stay relative
    // to sourceRoot.
    for (const int row : rows) {
        const CompareRecord& record = Items(n).Record(row);
        if (!record.RelFolder.isEmpty() && !entries.contains(record.RelFolder))
            folders.append(record.RelFolder);
        entries[record.RelFolder].append(record.RelFolder + record.Name);
    }
    folders.append(QString()); // the root's own files come last
    SetStatus(QStringLiteral("Collecting files..."));
    SetStatus(QStringLiteral("Copying files..."));
    for (const QString& folder : folders) {
        SetStatus(QStringLiteral(" Copying files in ") + mmFile::SingleQuoted(folder.isEmpty() ? sourceRoot : folder)
                  + QStringLiteral("..."));
        const QStringList group = entries.value(folder);
        QString target = targetRoot + folder;
        // A group whose target folder cannot be created is skipped, and the other groups are still
        // tried.
        if (group.isEmpty() || !mmFileOper::CreateFolderPath(target))
            continue;
        // The group's names go as one NUL-separated list, with the same relative folder under
        // targetRoot as the destination.
        mmFileOper::ShellCopy(this, sourceRoot, target, group.join(QChar(0)), 0);
        // Closing the window during a copy stops the remaining groups.
        if (!isVisible())
            return;
    }
}

void fCompDirs::DeleteAction(int side)
{
    const QString root = ListedRoot(side);
    // Only the identical tab deletes: IdenticalLeft plus side picks its left or right list.
    const int n = cDirCompare::IdenticalLeft + side;
    QStringList names;
    for (const int row : RowsThatHold(n))
        names.append(Items(n).Record(row).RelFolder + Items(n).Record(row).Name);
    if (names.isEmpty())
        return;
    const QString where = QString::number(names.size()) + QStringLiteral(" files in ") + mmFile::SingleQuoted(root);
    SetStatus(QStringLiteral(" Deleting ") + where + QStringLiteral("..."));
    // To the Trash, after the shell's question: "identical" goes by name and time only, so the
    // other side's copy may differ in size and content.
    if (mmFileOper::ShellDelete(this, root, names.join(QChar(0)), true))
        SetStatus(where + QStringLiteral(" are deleted."));
    else
        SetStatus(QStringLiteral("Not all of ") + where + QStringLiteral(" were deleted."));
}
