// The panel's services on what it shows: item names and selection lists, item operations,
// printing, the status line, font and colours, the Select Folder button and the splitter.
#include "folderbrowser/BrivoFolderBrowser.h"

#include "folderbrowser/PanelAddress.h"
#include "folderbrowser/cDialogFont.h"
#include "folderbrowser/cFileTypeTable.h"
#include "folderbrowser/cSelectFolderMenu.h"
#include "folderbrowser/fNewFolder.h"
#include "folderbrowser/fRename.h"
#include "ui_BrivoFolderBrowser.h"

#include "common/mmFile.h"
#include "common/mmFileOper.h"
#include "common/mmShellExe.h"
#include "common/ui/ShellItemMenu.h"
#include "foldertree/BrivoFolderTreeView.h"
#include "platform/browser/BrowserControl.h"
#include "platform/core/MountTable.h"
#include "platform/launch/TextEditor.h"
#include "platform/shell/FileTypes.h"
#include "platform/shell/ShellTypes.h"
#include "platform/shell/ShellNamespace.h"
#include "platform/shell/SystemImageIndex.h"
#include "platform/ui/FontTable.h"
#include "platform/ui/shell/SystemImageList.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeView>

using platform::ItemIdList;
using namespace panel;

namespace {

// Reads the low byte as red, the next as green and the third as blue, ignoring the top byte;
// 0x00FF8000 gives red 0x00, green 0x80, blue 0xFF.
QColor colourOf(quint32 value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

} // namespace

// ---- Names and selections ------------------------------------------------------------------------

QString BrivoFolderBrowser::itemName(int row) const
{
    // A name shown without its extension is completed through the file-type table. Our view shows
    // every name whole, so the table (a walk of the whole MIME database) is loaded only the first
    // time a name is not found as it stands, never at start-up. Nor on a share that may hang, where
    // looking would wait.
    QString name = folderView()->model().name(row);
    // The trailing separator lets the name be appended directly: "C:/a" becomes "C:/a/" and the
    // probe checks "C:/a/" plus the name.
    const QString folder = mmFile::AddTrailingSeparator(m_url);
    // Any of these four cases returns the model's name unchanged: an empty name, a view that is
    // not a folder listing, a share that may hang, or a name that already exists on disk.
    if (name.isEmpty() || m_shown != Shown::Folder || platform::MayHang(folder) || QFileInfo::exists(folder + name))
        return name;
    cFileTypeTable::Load();
    const platform::ShellFolderModel& model = folderView()->model();
    // The row's Type column text is what CompleteName works from when it completes the shown name.
    const QString type = model.data(model.index(row, platform::ShellFolderModel::TypeColumn), Qt::DisplayRole).toString();
    return cFileTypeTable::CompleteName(folder, name, type);
}

QList<int> BrivoFolderBrowser::selectedRows() const
{
    // Outside a folder listing this is always empty, so every selection-based method here sees no
    // selection for web pages and files.
    return browser()->showsFolder() ? folderView()->selectedRows() : QList<int>();
}

// Each name is followed by CRLF, so rows "a.txt" and "b" give "a.txt\r\nb\r\n" and a return of 2;
// the list is cleared first, so nothing the caller passed in survives.
int BrivoFolderBrowser::GetSelectedFileList(QString& fileList) const
{
    fileList.clear();
    const QList<int> rows = selectedRows();
    for (int row : rows)
        fileList += itemName(row) + QStringLiteral("\r\n");
    return int(rows.size());
}

// sFile is written only when exactly one row is selected; for zero or several it keeps whatever
// the caller had.
int BrivoFolderBrowser::GetSelectedCount(QString& sFile) const
{
    const QList<int> rows = selectedRows();
    if (rows.size() == 1)
        sFile = itemName(rows.first());
    return int(rows.size());
}

QString BrivoFolderBrowser::FirstSelectedName() const
{
    const QList<int> rows = selectedRows();
    return rows.isEmpty() ? QString() : itemName(rows.first());
}

// Names are CRLF-separated, as GetSelectedFileList writes them; matching rows are added to the
// existing selection, and names not listed are skipped.
void BrivoFolderBrowser::SetSelectedFiles(const QString& sFiles)
{
    if (sFiles.isEmpty() || !browser()->showsFolder())
        return;
    const platform::ShellFolderModel& model = folderView()->model();
    for (const QString& name : sFiles.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const int row = model.rowOfName(name);
        if (row >= 0)
            folderView()->setSelected(row, true);
    }
}

void BrivoFolderBrowser::InvertSelection()
{
    if (!browser()->showsFolder())
        return;
    const int count = folderView()->model().rowCount();
    // The range spans every row from the first to the last in column 0; Rows widens it to whole
    // rows.
    QItemSelection all(folderView()->model().index(0, 0), folderView()->model().index(count - 1, 0));
    // Toggle flips each row, so selected rows become unselected and the rest become selected.
    if (count > 0)
        folderView()->detailsView()->selectionModel()->select(all, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
}

// Adds the row to the selection without clearing others and scrolls it into view; an unknown name
// does nothing.
void BrivoFolderBrowser::selectName(const QString& name)
{
    const int row = folderView()->model().rowOfName(name);
    if (row >= 0) {
        folderView()->setSelected(row, true);
        folderView()->scrollToRow(row);
    }
}

// ---- Item operations -----------------------------------------------------------------------------

void BrivoFolderBrowser::FileOperation(int& index, const QString& targetDir)
{
    // Index codes: 0 rename, 1 open, 2 open in the text editor, 3 copy, 4 move, 5 new folder, 6
    // properties; only 5 runs with nothing selected, so every other case may take rows.first().
    QString list;
    GetSelectedFileList(list);
    const QStringList names = list.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    if (index != 5 && names.isEmpty())
        return;
    setCurrentFolder(m_url);
    const QList<int> rows = selectedRows();
    switch (index) {
    case 0:
        RenameItem(rows.first());
        break;
    case 1:
        // Opens the first selected row through its shell item id rather than through its name.
        mmShellExe::OpenItemByIdList(0, folderView()->model().itemIdList(rows.first()));
        break;
    case 2:
        // The text editor gets the path built from the panel's location and the first selected
        // name.
        platform::OpenInTextEditor(mmFile::AddTrailingSeparator(m_url) + names.first());
        break;
    case 3:
    case 4:
        // The whole CRLF list goes to the transfer, so every selected item is copied or moved, not
        // only the first.
        transferSelection(index == 4 ? platform::FO_MOVE : platform::FO_COPY, list, targetDir);
        break;
    case 5:
        NewFolderHere();
        break;
    case 6: {
        // The first selected row's id, reduced to a single item, is what the shell menu asks for
        // properties.
        ShellItemMenu properties(folderView()->model().folder(), {folderView()->model().itemIdList(rows.first()).single(-1)});
        properties.invoke(QStringLiteral("properties"));
        break;
    }
    default:
        break;
    }
    // Runs after every branch, including unknown indexes.
    ShellNotify();
}

// A copy or move the user stopped says so on the status line, with what reached the target.
void BrivoFolderBrowser::transferSelection(int function, const QString& list, const QString& targetDir)
{
    // A copy is made because ConfirmTransfer takes the target by reference and may change it; the
    // status line reports the target it ends with.
    QString target = targetDir;
    const std::optional<platform::FileOpResult> result = mmFileOper::ConfirmTransfer(function, m_url, target, list);
    // Only a Cancelled result goes on; no result, or any other code, leaves the status line as it
    // is.
    if (!result || result->code != platform::FileOpResult::Cancelled)
        return;
    const bool move = function == platform::FO_MOVE;
    // A move stopped after 2 items reads "Move cancelled: 2 files (…) moved to D:/x", with the
    // size in the system locale's format; the last arg call fills both %4 and %5.
    setStatus(QStringLiteral("%1 cancelled: %2 files (%3) %4 to %5")
                  .arg(move ? QStringLiteral("Move") : QStringLiteral("Copy"))
                  .arg(result->itemsDone)
                  .arg(QLocale::system().formattedDataSize(result->bytesDone))
                  .arg(move ? QStringLiteral("moved") : QStringLiteral("copied"), target));
}

void BrivoFolderBrowser::NewFolderHere()
{
    if (m_shown != Shown::Folder)
        return;
    fNewFolder dialog(this);
    QString folder = m_url;
    // An empty name means no folder was made; otherwise the listing is refreshed and the new
    // folder selected once it appears.
    const QString name = mmFileOper::NewFolderByDialog(folder, dialog);
    if (name.isEmpty())
        return;
    Refresh();
    selectWhenListed(name);
}

void BrivoFolderBrowser::RenameItem(int row)
{
    const QString name = itemName(row);
    if (name.isEmpty())
        return;
    if (m_shown != Shown::Folder || folderView()->model().folderPath().isEmpty()) {
        // Virtual folders have nothing the rename dialog could rename.
        return;
    }
    fRename dialog(this);
    // The dialog is handed the full path of the item; an empty result means nothing was renamed.
    const QString renamed = mmFileOper::RenameByDialog(this, dialog, mmFile::AddTrailingSeparator(m_url) + name);
    if (renamed.isEmpty())
        return;
    Refresh();
    selectWhenListed(renamed);
}

void BrivoFolderBrowser::selectWhenListed(const QString& name)
{
    // A refresh lists the folder anew from the event loop; select the name once it is there.
    platform::ShellFolderModel& model = folderView()->model();
    if (!model.isLoading()) {
        selectName(name);
        return;
    }
    // The connection is held in a shared pointer so the lambda can disconnect itself; without
    // that, every later load would reselect this name.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(&model, &platform::ShellFolderModel::loaded, this, [this, name, connection] {
        disconnect(*connection);
        selectName(name);
    });
}

// ---- Printing and saving -------------------------------------------------------------------------

void BrivoFolderBrowser::PrintEx()
{
    // Web pages and shown files are printed by the browser control; states other than a folder
    // listing print nothing.
    if (IsWebAddress(m_url) || m_shown == Shown::File) {
        browser()->ExecWB(platform::BrowserControl::PrintCommand, 1);
        return;
    }
    if (m_shown != Shown::Folder)
        return;
    // The folder's listing as a text file, opened in the text editor to be printed from there.
    const QString file = TempDir() + QStringLiteral("Folvane.txt");
    const platform::ShellFolderModel& model = folderView()->model();
    QString text = QStringLiteral(" Folder of ") + m_url + QStringLiteral("\r\n\r\n");
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        // Going down from ModifiedColumn and prepending leaves cells[i] holding column i's text.
        for (int column = platform::ShellFolderModel::ModifiedColumn; column >= 0; --column)
            cells.prepend(model.data(model.index(row, column), Qt::DisplayRole).toString());
        // A negative width left-aligns: column 3 padded to 18, column 1 right-aligned in 12,
        // column 2 padded to 28, then column 0 unpadded at the end of the line.
        text += QStringLiteral("%1  %2  %3  %4\r\n").arg(cells.at(3), -18).arg(cells.at(1), 12).arg(cells.at(2), -28).arg(cells.at(0));
    }
    // The editor is opened only if the file was written.
    if (mmFile::WriteTextFile(file, text))
        platform::OpenInTextEditor(file);
}

void BrivoFolderBrowser::SaveAs()
{
    if (IsWebAddress(m_url))
        browser()->ExecWB(platform::BrowserControl::SaveAsCommand, 1);
}

// ---- Status line ---------------------------------------------------------------------------------

void BrivoFolderBrowser::FireStatus()
{
    // Calls while the timer runs are merged, so a burst of changes gives a single onStatusTick.
    if (!tmrStatus.isActive())
        tmrStatus.start();
}

void BrivoFolderBrowser::onStatusTick()
{
    // Stopping first lets the next FireStatus start a new round.
    tmrStatus.stop();
    const QList<int> rows = selectedRows();
    const int n = int(rows.size());
    const int first = rows.isEmpty() ? -1 : rows.first();
    const int total = browser()->showsFolder() ? folderView()->model().rowCount() : 0;
    // Sent on every tick, with an empty name when nothing is selected.
    emit NotifySelection(n, first < 0 ? QString() : itemName(first));
    const platform::ShellFolderModel& model = folderView()->model();
    if (n == 1) {
        QStringList pieces;
        // Columns 1 to 3 are joined as "Header=text", e.g. "Size=12 KB, Type=Text Document"; an
        // empty cell is left out, and a column with no header shows its text alone.
        for (int column = 1; column <= 3; ++column) {
            const QString text = model.data(model.index(first, column), Qt::DisplayRole).toString();
            if (text.isEmpty())
                continue;
            const QString header = model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
            pieces.append(header.isEmpty() ? text : header + u'=' + text);
        }
        // If all three cells are empty the previous status stays.
        if (!pieces.isEmpty())
            setStatus(pieces.join(QStringLiteral(", ")));
    } else if (total > 0) {
        // Covers zero or several selected rows, e.g. "0/10 Objects selected" or "3/10 Objects
        // selected (1.2 MB)" when a size text is known; an empty listing changes nothing.
        QString text = QStringLiteral("%1/%2 Objects selected").arg(n).arg(total);
        if (!m_sizeText.isEmpty())
            text += QStringLiteral(" (") + m_sizeText + u')';
        setStatus(text);
    }
}

// ---- Look ----------------------------------------------------------------------------------------

void BrivoFolderBrowser::SetFontColor(const QString& sFontName, quint32 hFontLarge, quint32 hFontSmall,
                                      quint32 backColor, quint32 foreColor)
{
    Q_UNUSED(hFontSmall) // kept by the host beside the large one; nothing here uses it
    m_hFont = hFontLarge;
    m_backColor = backColor;
    m_foreColor = foreColor;
    cDialogFont::SetName(sFontName);
    tree()->SetFont(sFontName, hFontLarge);
    if (m_menu)
        m_menu->SetFontName(sFontName);
    // The stored handle and colours are applied to the folder view; non-web locations are then
    // reloaded, web pages are not.
    applyLook();
    if (!IsWebAddress(m_url))
        Reload();
}

void BrivoFolderBrowser::applyLook()
{
    // If the handle yields no font, the panel's own font is used.
    const QFont font = platform::FontOfHandle(m_hFont).value_or(this->font());
    folderView()->setLook(font, colourOf(m_backColor), colourOf(m_foreColor));
}

void BrivoFolderBrowser::GetColWidth()
{
    // Only style 1, the one the view menu labels Details, has a name column width to keep.
    if (!IsWebAddress(m_url) && m_style == 1)
        m_colWidth = folderView()->nameColumnWidth();
}

void BrivoFolderBrowser::SetColWidth()
{
    // Nothing is set until a positive width has been remembered.
    if (!IsWebAddress(m_url) && m_style == 1 && m_colWidth > 0)
        folderView()->setNameColumnWidth(m_colWidth);
}

void BrivoFolderBrowser::ChooseViewStyle(int style)
{
    SwitchView(style);   // which keeps the style for the next folders too
}

void BrivoFolderBrowser::SwitchView(int nStyle)
{
    // The five styles 0 to 4 match the entries of the view menu; anything else leaves the view as
    // it is.
    if (nStyle < 0 || nStyle > 4)
        return;
    folderView()->setViewStyle(nStyle);
    m_style = nStyle;
}

// ---- The Select Folder button and the tree -------------------------------------------------------

void BrivoFolderBrowser::setupToolbars()
{
    // This action must stay the first in tBar1, because updateFolderButton changes the icon of
    // actions().value(0).
    QAction* select = m_ui->tBar1->addAction(platform::SystemImageList::icon(platform::SystemImageIndex::HardDisk),
                                             QStringLiteral("Select Folder..."));
    select->setObjectName(QStringLiteral("DrvFixed"));
    select->setToolTip(QStringLiteral("Select Folder..."));
    connect(select, &QAction::triggered, this, &BrivoFolderBrowser::openFolderMenu);
    QAction* treeButton = m_ui->tBar2->addAction(platform::SystemImageList::icon(platform::SystemImageIndex::Folder),
                                                 QStringLiteral("Tree"));
    treeButton->setObjectName(QStringLiteral("Tree"));
    treeButton->setToolTip(QStringLiteral("Show or Hide Folder Treeview"));
    // Clicking flips the checked state first; SetTreeVisible then sets it again to match what is
    // actually shown.
    treeButton->setCheckable(true);
    connect(treeButton, &QAction::triggered, this, [this] {
        ThisGotFocus();
        SetTreeVisible(!tree()->isVisible());
    });
}

void BrivoFolderBrowser::updateFolderButton()
{
    int index = -1;
    // The checks run in order and the first match wins: web, UNC path, share that may hang, shown
    // file, item id, folder.
    if (IsWebAddress(m_url))
        index = platform::FileTypes::iconIndexOfPath(QStringLiteral("page.htm"), true);
    else if (mmFile::IsUncPath(m_url))
        index = platform::SystemImageIndex::EntireNetwork;
    else if (platform::MayHang(m_url))   // drawn without asking the share
        index = m_shown == Shown::File ? platform::FileTypes::iconIndexOfPath(m_url, true) : platform::SystemImageIndex::Folder;
    else if (m_shown == Shown::File)
        index = platform::FileTypes::iconIndexOfPath(m_url, false);
    else if (!m_pidl.isNull())
        index = platform::FileTypes::iconIndex(m_pidl);
    else if (m_shown == Shown::Folder)
        index = platform::FileTypes::iconIndexOfPath(m_url, false);
    // When no case applies the index stays -1 and the button keeps its current icon.
    if (index >= 0)
        m_ui->tBar1->actions().value(0)->setIcon(platform::SystemImageList::icon(index));
}

void BrivoFolderBrowser::SetTreeVisible(bool visible)
{
    tree()->setVisible(visible);
    // The tree button is found as the first action of tBar2, where setupToolbars put it.
    if (QAction* button = m_ui->tBar2->actions().value(0))
        button->setChecked(visible);
    layoutSplit();
}

bool BrivoFolderBrowser::TreeVisible() const
{
    // isHidden is true only when the tree was hidden explicitly, so this stays true while the
    // panel itself is not on screen.
    return !tree()->isHidden();
}

int BrivoFolderBrowser::SortColumn() const
{
    return folderView()->detailsView()->header()->sortIndicatorSection();
}

Qt::SortOrder BrivoFolderBrowser::SortOrder() const
{
    return folderView()->detailsView()->header()->sortIndicatorOrder();
}

void BrivoFolderBrowser::SetSort(int column, Qt::SortOrder order)
{
    // Columns outside the model's range are ignored.
    if (column >= 0 && column < platform::ShellFolderModel::ColumnCount)
        folderView()->detailsView()->sortByColumn(column, order);
}

void BrivoFolderBrowser::onSplitterMoved()
{
    const QList<int> sizes = m_ui->InVisLine->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    if (total <= 0 || !tree()->isVisible())
        return;
    // The first pane's share as a percentage, clamped to 10–90: sizes 300 and 100 give 75, while
    // 20 and 480 give 4, which becomes 10.
    m_split = qBound(10.0f, 100.0f * float(sizes.value(0)) / float(total), 90.0f);
    // Laying out again pushes the clamp back onto the splitter when the user dragged past it.
    layoutSplit();
}

void BrivoFolderBrowser::layoutSplit()
{
    if (!tree()->isVisible())
        return;
    // At least 100 pixels are assumed, so the sizes are not zero before the widget has a height.
    const int total = qMax(100, m_ui->InVisLine->height());
    // Height 400 with m_split 75 gives 300 for the first pane and 100 for the second.
    const int browserHeight = int(float(total) * m_split / 100.0f);
    m_ui->InVisLine->setSizes({browserHeight, total - browserHeight});
}

void BrivoFolderBrowser::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutSplit();
    // Puts the cursor at the end of the address, without selecting, so the line edit shows the end
    // of a long address.
    m_ui->cmbURL->lineEdit()->end(false);
}
