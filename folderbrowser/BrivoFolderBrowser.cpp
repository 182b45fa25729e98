#include "folderbrowser/BrivoFolderBrowser.h"

#include "folderbrowser/FolderViewBehaviour.h"
#include "folderbrowser/PanelAddress.h"
#include "folderbrowser/cDriveList.h"
#include "folderbrowser/cSelectFolderMenu.h"
#include "ui_BrivoFolderBrowser.h"

#include "common/boxara/Boxara.h"
#include "common/mmFile.h"
#include "common/mmShellExe.h"
#include "foldertree/BrivoFolderTreeView.h"
#include "platform/browser/BrowserControl.h"
#include "platform/browser/ShellFolderView.h"
#include "platform/core/MountTable.h"
#include "platform/core/OffThread.h"
#include "platform/shell/SearchResultFolders.h"
#include "platform/shell/ShellNamespace.h"
#include "platform/shell/ShellTypes.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QKeyEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeView>

#include <utility>

using platform::ItemIdList;
using namespace panel;

namespace {

QString s_tempDir;

} // namespace

BrivoFolderBrowser::BrivoFolderBrowser(QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::BrivoFolderBrowser>())
{
    m_ui->setupUi(this);
    pBar1 = new QProgressBar(m_ui->sBar1);
    pBar1->setObjectName(QStringLiteral("pBar1"));
    pBar1->setTextVisible(false);
    pBar1->setMaximumHeight(12);
    m_ui->sBar1->addPermanentWidget(pBar1, 0);
    pBar1->hide();
    tmrStatus.setObjectName(QStringLiteral("tmrStatus"));
    tmrStatus.setInterval(200);
    tmrStatus.setSingleShot(true);
    connect(&tmrStatus, &QTimer::timeout, this, &BrivoFolderBrowser::onStatusTick);

    platform::BrowserControl* web = m_ui->WebBrowser1;
    connect(web, &platform::BrowserControl::BeforeNavigate2, this, &BrivoFolderBrowser::onBeforeNavigate2);
    connect(web, &platform::BrowserControl::DocumentComplete, this, &BrivoFolderBrowser::onDocumentComplete);
    connect(web, &platform::BrowserControl::NavigateComplete2, this, &BrivoFolderBrowser::onNavigateComplete2);
    connect(web, &platform::BrowserControl::TitleChange, this, &BrivoFolderBrowser::onTitleChange);
    connect(web, &platform::BrowserControl::CommandStateChange, this, &BrivoFolderBrowser::onCommandStateChange);
    connect(web, &platform::BrowserControl::ProgressChange, this, &BrivoFolderBrowser::onProgressChange);
    connect(web, &platform::BrowserControl::StatusTextChange, this, &BrivoFolderBrowser::onStatusTextChange);
    connect(tree(), &BrivoFolderTreeView::SelectionChanged, this, &BrivoFolderBrowser::onTreeSelectionChanged);
    connect(tree(), &BrivoFolderTreeView::UpdatePopmenu, this, &BrivoFolderBrowser::onUpdatePopmenu);
    connect(m_ui->InVisLine, &QSplitter::splitterMoved, this, &BrivoFolderBrowser::onSplitterMoved);
    m_behaviour = std::make_unique<FolderViewBehaviour>(*this);
    connect(&folderView()->model(), &platform::ShellFolderModel::folderGone, this, &BrivoFolderBrowser::onFolderGone);

    connect(qApp, &QApplication::focusChanged, this, &BrivoFolderBrowser::onFocusChanged);
    m_ui->cmbURL->lineEdit()->installEventFilter(this);
    m_ui->cmbURL->installEventFilter(this);
    // Remembered addresses are proposed in a list under the box; what was typed stays as typed,
    // so Enter goes where the text says. Linux names tell letter cases apart.
    auto* completer = new QCompleter(m_ui->cmbURL->model(), m_ui->cmbURL);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setCaseSensitivity(Qt::CaseSensitive);
    m_ui->cmbURL->setCompleter(completer);
    // With the proposals open, Enter reaches the box past its event filter.
    connect(m_ui->cmbURL->lineEdit(), &QLineEdit::returnPressed, this, &BrivoFolderBrowser::onAddressEntered);
    setupToolbars();
    layoutSplit();
}

BrivoFolderBrowser::~BrivoFolderBrowser()
{
    // No events may run while the panel is destroyed: they could reach half-destroyed hosts. Its
    // children take the focus with them as they go; that is no news for a panel going too.
    disconnect(qApp, nullptr, this, nullptr);
    stopEverything(false);
}

platform::BrowserControl* BrivoFolderBrowser::browser() const
{
    return m_ui->WebBrowser1;
}

platform::ShellFolderView* BrivoFolderBrowser::folderView() const
{
    return m_ui->WebBrowser1->folderView();
}

BrivoFolderTreeView* BrivoFolderBrowser::tree() const
{
    return m_ui->BrivoFolderTreeView1;
}

QComboBox* BrivoFolderBrowser::addressBox() const
{
    return m_ui->cmbURL;
}

void BrivoFolderBrowser::FocusAddress()
{
    m_ui->cmbURL->setFocus(Qt::ShortcutFocusReason);
    m_ui->cmbURL->lineEdit()->selectAll();
}

QString BrivoFolderBrowser::TempDir()
{
    if (s_tempDir.isEmpty())
        s_tempDir = mmFile::AddTrailingSeparator(mmFile::TempFolder());
    return s_tempDir;
}

// ---- Properties -------------------------------------------------------------------------------

void BrivoFolderBrowser::SetForeColor(quint32 colour)
{
    m_foreColor = colour;
    applyLook();
}

void BrivoFolderBrowser::SetBackColor(quint32 colour)
{
    m_backColor = colour;
    applyLook();
}

bool BrivoFolderBrowser::IsBusy() const
{
    return browser()->Busy();
}

void BrivoFolderBrowser::SetURL(const QString& url)
{
    NavigateTV(url);
}

// ---- Classifying an address --------------------------------------------------------------------

ItemIdList BrivoFolderBrowser::NavigateTV(const ItemIdList& pidl)
{
    // Search results are no node of the tree: the browser shows them by themselves.
    if (platform::SearchResultFolders::isResultFolder(pidl)) {
        NavigateWB(pidl);
        return pidl;
    }
    return tree()->SetSelFolder(pidl);
}

ItemIdList BrivoFolderBrowser::NavigateTV(const QString& url)
{
    return navigate(url).valueOr({});
}

// The address classified and opened: the value is the tree's list for a folder reached through
// the tree (null for the rest); an error when nothing was done with the address.
common::Result<ItemIdList> BrivoFolderBrowser::navigate(const QString& url)
{
    if (url.isEmpty() || url.left(6).compare(u"about:", Qt::CaseInsensitive) == 0)
        return notDone(url);
    if (!platform::MayHang(url))
        return navigateAs(url, FactsOf(url));
    // A share that may hang is asked off the window's thread; the panel goes on when it answers,
    // unless it was stopped or sent elsewhere meanwhile.
    const quint64 ticket = ++m_factsTicket;
    folderView()->setWaiting(true);
    platform::RunOffThread<AddressFacts>(this, [url] { return FactsOf(url); }, [this, url, ticket](AddressFacts facts) {
        if (ticket != m_factsTicket)
            return;
        folderView()->setWaiting(false);
        [[maybe_unused]] const auto done = navigateAs(url, facts);
    });
    return ItemIdList();
}

common::Error BrivoFolderBrowser::notDone(const QString& url)
{
    return {ENOENT, url};
}

common::Result<ItemIdList> BrivoFolderBrowser::navigateAs(const QString& url, const AddressFacts& facts)
{
    if (facts.folder) {
        if (mmFile::IsDrivePath(url))
            return selectFolderInTree(url);
        if (!mmFile::IsUncPath(url))
            return notDone(url);
        NavigateWB(url);
        return ItemIdList();
    }
    if (facts.file)
        return openFile(url, facts);
    return navigateOther(url, facts);
}

// The tree selects the deepest folder it can reach on the way to the path. Anything short of the
// path itself is not where the user asked to go: the panel stays, and says so. A branch on the way
// that is read off the window's thread makes the walk go on when it is in, and the panel with it.
ItemIdList BrivoFolderBrowser::selectFolderInTree(const QString& path)
{
    const ItemIdList before = tree()->SelFolder_Pidl;
    ItemIdList result;
    bool reached = false;
    {
        const QScopedValueRollback resolving(m_resolving, true);
        result = tree()->SetSelFolder(path);
        if (result.isNull() && tree()->IsSelecting())
            return {};
        reached = !result.isNull() && SamePath(tree()->SelFolder_Path, path);
        if (!reached && !before.isNull())
            tree()->SetSelFolder(m_pidl.isNull() ? before : m_pidl);
    }
    if (reached) {
        onTreeSelectionChanged();
        return result;
    }
    showUnavailable(path);
    ResetAddressBox();
    return {};
}

common::Result<ItemIdList> BrivoFolderBrowser::openFile(const QString& path, const AddressFacts& facts)
{
    if (mmFile::IsHtmlName(path)) {
        NavigateWB(path);
    } else if (platform::MayHang(path) ? mmFile::IsArchiveName(path) : mmFile::IsArchiveFile(path)) {
        emit OpenArchive(path);
    } else if (mmFile::IsUrlShortcut(path)) {
        emit OpenURL(facts.shortcutTarget);
    } else if (platform::MayHang(path)) {
        // Its type is read from the file: off the window's thread, and taken as done.
        platform::RunOffThread<bool>(this, [path] { return mmShellExe::OpenDocument(path, true); }, [](bool) {});
    } else if (!mmShellExe::OpenDocument(path, true)) {
        return notDone(path);
    }
    return ItemIdList();
}

common::Result<ItemIdList> BrivoFolderBrowser::navigateOther(const QString& text, const AddressFacts& facts)
{
    if (mmFile::IsUncServer(text)) {
        NavigateWB(text);
    } else if (mmFile::IsUncPath(text) || mmFile::IsDrivePath(text)) {
        showUnavailable(text);
        ResetAddressBox();
    } else if (mmFile::IsFtpUrl(text) || text.startsWith(u"sftp://", Qt::CaseInsensitive)
               || text.startsWith(u"ftps://", Qt::CaseInsensitive) || text.startsWith(u"ftpes://", Qt::CaseInsensitive)) {
        // SFTP and FTP over TLS sites open in the FTP window too; the box is back before its dialogs show.
        ResetAddressBox();
        emit OpenFTP(text);
    } else if (IsWebAddress(text)) {
        NavigateWB(text);
    } else if (facts.parentIsFolder) {
        return notDone(text);
    } else if (text.startsWith(u"www.", Qt::CaseInsensitive)) {
        NavigateWB(QStringLiteral("http://") + text);
    } else if (text.contains(u"://")) {
        NavigateWB(text);
    } else {
        askUrlType(text);
    }
    return ItemIdList();
}

void BrivoFolderBrowser::askUrlType(const QString& text)
{
    const int answer = Boxara::instance().Show(QStringLiteral("Select URL Type of ") + mmFile::SingleQuoted(text),
                                               QStringLiteral("Duopane"), QStringLiteral("&HTTP URL"),
                                               QStringLiteral("&FTP URL"), QStringLiteral("&Cancel"));
    switch (answer) {
    case 0:
        NavigateWB(text);
        break;
    case 1:
        ResetAddressBox();
        emit OpenFTP(text);
        break;
    default:
        // A closed box is a cancel, never the consenting first button.
        ResetAddressBox();
        break;
    }
}

// ---- Pointing the browser ------------------------------------------------------------------------

void BrivoFolderBrowser::NavigateWB(const QString& url)
{
    StopEx();
    m_pendingPidl = {};
    m_pendingUrl = url;
    browser()->Navigate(url);
}

void BrivoFolderBrowser::NavigateWB(const ItemIdList& pidl)
{
    StopEx();
    m_pendingPidl = pidl;
    m_pendingUrl.clear();
    browser()->Navigate2(pidl);
}

void BrivoFolderBrowser::onTreeSelectionChanged()
{
    if (m_resolving)
        return;
    // A selection the browser is already on its way to needs no second navigation.
    const ItemIdList selected = tree()->SelFolder_Pidl;
    if (selected != m_pidl && selected != m_pendingPidl)
        NavigateWB(selected);
}

void BrivoFolderBrowser::onBeforeNavigate2(const QString& url, bool& cancel)
{
    if (url.contains(u"res://")) {
        showUnavailable(m_pendingUrl);
        ResetAddressBox();
        cancel = true;
    }
    GetColWidth();
    if (!cancel && mmFile::IsDrivePath(url) && platform::MayHang(url)) {
        // What it is is asked off the window's thread: the tree's own selection goes ahead, anything
        // else comes back through it.
        if (mmFile::AddTrailingSeparator(url) != tree()->SelFolder_Path) {
            NavigateTV(url);
            cancel = true;
        }
    } else if (!cancel && mmFile::IsDrivePath(url) && mmFile::IsFolder(url)) {
        const QString path = mmFile::AddTrailingSeparator(url);
        if (path != tree()->SelFolder_Path) {
            NavigateTV(path);
            cancel = true;
        }
    } else if (!cancel && mmFile::IsFile(url)) {
        if (!mmFile::IsHtmlName(url) && !url.endsWith(u".txt", Qt::CaseInsensitive)) {
            cancel = true;
            mmShellExe::OpenDocument(url, true);
        }
    } else if (!cancel && url.startsWith(u"::") && m_pendingPidl.isNull()) {
        const ItemIdList pidl = platform::ShellNamespace::parse(url);
        if (platform::SearchResultFolders::isResultFolder(pidl)) {
            m_pendingPidl = pidl;   // back or forward to search results, which the tree does not hold
        } else {
            if (!pidl.isNull())
                tree()->SetSelFolder(pidl);
            cancel = true;
        }
    }
    pBar1->setVisible(!cancel);
}

void BrivoFolderBrowser::onDocumentComplete(const QString& reported)
{
    if (reported.startsWith(u"res://") || reported.startsWith(u"about:", Qt::CaseInsensitive))
        return;
    pBar1->hide();
    setStatus({});
    QString url = reported;
    const bool web = IsWebAddress(url);
    m_shown = web ? Shown::Nothing : shownAt(url);
    if (m_shown == Shown::File) {
        setCurrentFolder(mmFile::ParentPart(url));
    } else if (m_shown == Shown::Folder) {
        url = mmFile::AddTrailingSeparator(url);
        setCurrentFolder(url);
        cDriveList::Visited(url);
    }
    m_pidl = m_pendingPidl;
    m_pendingPidl = {};
    m_url = url;
    m_locName = browser()->LocationName();
    m_locUrl = browser()->LocationURL();
    m_attr = 0;
    bool handedToTree = false;
    if (!web) {
        if (m_pidl.isNull()) {
            const int entry = m_ui->cmbURL->findText(DisplayAddress(), Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (entry >= 0)
                m_pidl = m_ui->cmbURL->itemData(entry).value<ItemIdList>();
        }
        if (platform::SearchResultFolders::isResultFolder(m_pidl)) {
            // The panel stands in the folder the results share: names are relative to it.
            m_attr = platform::ShellNamespace::attributes(m_pidl);
            m_url = platform::SearchResultFolders::baseFolder(m_pidl);
            m_shown = Shown::Folder;
        } else if (!m_pidl.isNull() && m_pidl != tree()->SelFolder_Pidl) {
            m_pidl = NavigateTV(m_pidl);
            handedToTree = true;
        } else if (!m_pidl.isNull()) {
            m_attr = tree()->SelFolder_Attr;
        }
    }
    if (!handedToTree) {
        rememberAddress();
        updateFolderButton();
        SetColWidth();
        selectCameFrom();
        emit NotifyURL(m_url, m_locName, m_locUrl, m_pidl, m_attr);
        raisePanelProperty();
        FireStatus();
    }
    m_pendingUrl.clear();
    m_pendingPidl = {};
}

// What a completed location is; on a share that may hang the navigation tells, not the disk: a
// folder comes by its item ID list, a file as a page.
BrivoFolderBrowser::Shown BrivoFolderBrowser::shownAt(const QString& url) const
{
    if (platform::MayHang(url))
        return browser()->showsFolder() ? Shown::Folder : Shown::File;
    if (mmFile::IsFile(url))
        return Shown::File;
    return mmFile::IsFolder(url) ? Shown::Folder : Shown::Nothing;
}

// The process's current folder follows the panel, except onto a share that may hang: changing
// to it would wait for it.
void BrivoFolderBrowser::setCurrentFolder(const QString& folder)
{
    if (!platform::MayHang(folder))
        mmFile::SetCurrentFolder(folder);
}

void BrivoFolderBrowser::onNavigateComplete2(const QString& url)
{
    if (IsWebAddress(url))
        m_ui->cmbURL->setEditText(mmFile::WithoutPassword(url));
}

void BrivoFolderBrowser::onTitleChange(const QString& text)
{
    if (text.isEmpty())
        return;
    m_title = text;
    raisePanelProperty();
}

void BrivoFolderBrowser::onCommandStateChange(int command, bool enabled)
{
    if (command == platform::BrowserControl::BackCommand)
        m_back = enabled;
    else if (command == platform::BrowserControl::ForwardCommand)
        m_forward = enabled;
}

void BrivoFolderBrowser::onProgressChange(int progress, int progressMax)
{
    if (progressMax <= 0 || !pBar1->isVisible())
        return;
    pBar1->setMaximum(progressMax);
    if (progress > 0 && progress < progressMax) {
        pBar1->setValue(progress);
    } else {
        pBar1->setValue(progressMax);
        pBar1->hide();
    }
}

void BrivoFolderBrowser::onStatusTextChange(const QString& text)
{
    m_sizeText.clear();
    const QString upper = text.toUpper();
    if (!upper.isEmpty()) {
        if (IsWebAddress(m_url))
            setStatus(upper);
        else if (IsSizeText(upper))
            m_sizeText = upper;
    }
    if (upper.contains(u"RES://")) {
        showUnavailable(m_pendingUrl);
        pBar1->hide();
        ResetAddressBox();
    }
}

// ---- Going places --------------------------------------------------------------------------------

void BrivoFolderBrowser::onFolderGone()
{
    // The folder shown was removed or moved by someone else: show the nearest folder still there.
    const QString gone = m_url;
    if (!platform::MayHang(gone)) {
        NavigateTV(NearestFolder(gone));
        return;
    }
    platform::RunOffThread<QString>(this, [gone] { return NearestFolder(gone); }, [this, gone](QString nearest) {
        if (m_url == gone)
            NavigateTV(nearest);
    });
}

void BrivoFolderBrowser::GoUp()
{
    StopEx();
    GoUpFromView();
}

bool BrivoFolderBrowser::GoUpFromView()
{
    // Up and down again: the folder we leave is selected in its parent once that is shown.
    const bool file = m_pidl.isNull() && m_shown == Shown::File;
    m_cameFrom = file ? mmFile::LastPart(m_url) : tree()->SelFolder_Name;
    m_cameFromParent = file ? ItemIdList() : tree()->ParentPidl();
    if (!file && m_pidl.isNull())
        m_cameFrom.clear();
    if (mmFile::IsFtpUrl(m_url)) {
        const QString parent = FtpParent(m_url);
        if (parent.endsWith(u"//"))
            browser()->GoBack();
        else
            NavigateTV(parent);
        return true;
    }
    if (platform::SearchResultFolders::isResultFolder(m_pidl)) {
        NavigateTV(m_url);
        return true;
    }
    if (!m_pidl.isNull())
        return tree()->GoToParent();
    if (mmFile::IsUncPath(m_url)) {
        const QString parent = FtpParent(m_url);
        if (parent == u"\\\\")
            tree()->SetSelFolder(platform::ShellNamespace::specialFolder(platform::CSIDL_NETWORK));
        else
            NavigateTV(parent);
        return true;
    }
    if (m_shown == Shown::File) {
        NavigateTV(mmFile::ParentPart(m_url));
        return true;
    }
    return false;
}

bool BrivoFolderBrowser::CanGoUp() const
{
    if (platform::SearchResultFolders::isResultFolder(m_pidl))
        return true;
    if (!m_pidl.isNull())
        return !tree()->IsRoot();
    return mmFile::IsUncPath(m_url) && !mmFile::IsUncServer(m_url);
}

void BrivoFolderBrowser::GoBack()
{
    StopEx();
    browser()->GoBack();
}

void BrivoFolderBrowser::GoForward()
{
    StopEx();
    browser()->GoForward();
}

void BrivoFolderBrowser::GoToDriveRoot()
{
    StopEx();
    if (mmFile::IsDrivePath(m_url))
        NavigateTV(mmFile::DriveRootOf(m_url));
}

void BrivoFolderBrowser::GoToNextDrive()
{
    StopEx();
    if (cDriveList::Roots().isEmpty())
        onUpdatePopmenu();
    const QStringList drives = cDriveList::Roots();
    const int here = mmFile::IsDrivePath(m_url) ? int(drives.indexOf(mmFile::DriveRootOf(m_url))) : -1;
    const int start = here < 0 || here + 1 >= drives.size() ? 0 : here + 1;
    // A drive on a share that may hang is taken for ready: going there finds out off the thread.
    const auto ready = [](const QString& root) { return platform::MayHang(root) || mmFile::IsFolder(root); };
    QString next;
    for (int i = start; i < drives.size() && next.isEmpty(); ++i)
        next = ready(drives.at(i)) ? drives.at(i) : QString();
    for (int i = 0; i < drives.size() && next.isEmpty(); ++i)
        next = ready(drives.at(i)) ? drives.at(i) : QString();
    if (next.isEmpty())
        return;
    NavigateTV(cDriveList::FolderToEnter(next));
}

bool BrivoFolderBrowser::GoToParent()
{
    return tree()->GoToParent();
}

bool BrivoFolderBrowser::GoToChild(QString& sName)
{
    return tree()->GoToChild(sName);
}

ItemIdList BrivoFolderBrowser::ParentPidl() const
{
    return tree()->ParentPidl();
}

void BrivoFolderBrowser::ShellNotify()
{
    if (!m_pidl.isNull())
        tree()->ShellNotify(m_pidl);
}

void BrivoFolderBrowser::Refresh()
{
    StopEx();
    if (IsWebAddress(m_url))
        browser()->Refresh2(3);
    else
        browser()->Refresh();
}

void BrivoFolderBrowser::Reload()
{
    StopEx();
    if (!m_pidl.isNull())
        NavigateWB(m_pidl);
    else if (!m_url.isEmpty())
        NavigateWB(m_url);
}

void BrivoFolderBrowser::StopEx()
{
    // An address still being asked about and a folder the tree still has to read count as loading.
    ++m_factsTicket;
    folderView()->setWaiting(false);
    tree()->StopSelecting();
    if (browser()->Busy())
        browser()->Stop();
}

bool BrivoFolderBrowser::StopReading()
{
    const bool reading = folderView()->model().isLoading() || tree()->IsSelecting() || folderView()->isWaiting();
    if (reading)
        StopEx();
    return reading;
}

// After going up, the folder (or the shown file) we came from is the selected, current row.
void BrivoFolderBrowser::selectCameFrom()
{
    const QString name = std::exchange(m_cameFrom, QString());
    const ItemIdList parent = std::exchange(m_cameFromParent, ItemIdList());
    const bool arrived = parent.isNull() ? m_shown == Shown::Folder : m_pidl == parent;
    if (name.isEmpty() || !arrived || !browser()->showsFolder())
        return;
    platform::ShellFolderModel& model = folderView()->model();
    const ItemIdList folder = model.folder();
    auto select = [this, name, folder] {
        platform::ShellFolderModel& shown = folderView()->model();
        const int row = shown.folder() == folder ? shown.rowOfName(name) : -1;
        if (row < 0)
            return;
        folderView()->detailsView()->selectionModel()->setCurrentIndex(
            shown.index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        folderView()->scrollToRow(row);
    };
    if (!model.isLoading()) {
        select();
        return;
    }
    connect(&model, &platform::ShellFolderModel::loaded, this, select, Qt::SingleShotConnection);
}

// ---- Opening folder-view items ------------------------------------------------------------------

bool BrivoFolderBrowser::OpenItem(int row)
{
    QString name = itemName(row);
    if (name.isEmpty())
        return false;
    // Linux names may hold ":" freely, so the drive-letter form of a name is not looked for.
    if (!m_pidl.isNull() && !platform::SearchResultFolders::isResultFolder(m_pidl) && tree()->GoToChild(name))
        return true;
    if (m_shown == Shown::Folder || mmFile::IsUncServer(m_url)) {
        if (navigate(mmFile::AddTrailingSeparator(m_url) + name))
            return true;
    }
    return mmShellExe::OpenItemByIdList(0, folderView()->model().itemIdList(row));
}

// ---- The current location -----------------------------------------------------------------------

bool BrivoFolderBrowser::IsVirtualFolder() const
{
    quint32 mask = platform::SFGAO_CANCOPY | platform::SFGAO_CANDELETE;
    mask |= platform::SFGAO_FILESYSANCESTOR;   // the Windows 2000 rule, which Linux follows
    return m_attr != 0 && (m_attr & mask) != mask;
}

QString BrivoFolderBrowser::DisplayAddress() const
{
    return IsVirtualFolder() ? m_locName : m_url;
}

void BrivoFolderBrowser::ResetAddressBox()
{
    m_ui->cmbURL->setEditText(mmFile::WithoutPassword(DisplayAddress()));
}

void BrivoFolderBrowser::rememberAddress()
{
    const QString address = mmFile::WithoutPassword(DisplayAddress());
    if (address.isEmpty())
        return;
    QComboBox* box = m_ui->cmbURL;
    int entry = box->findText(address, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (entry < 0) {
        // Kept in alphabetical order.
        entry = 0;
        while (entry < box->count() && box->itemText(entry).compare(address, Qt::CaseInsensitive) < 0)
            ++entry;
        box->insertItem(entry, address, QVariant::fromValue(m_pidl));
    }
    box->setCurrentIndex(entry);
    box->setEditText(address);
}

void BrivoFolderBrowser::raisePanelProperty()
{
    if (m_embedded)
        emit PanelProperty(m_title, m_back, m_forward, CanGoUp());
}

void BrivoFolderBrowser::setStatus(const QString& text)
{
    m_statusText = text.toUpper();
    m_ui->sBar1->showMessage(m_statusText);
}

QString BrivoFolderBrowser::StatusText() const
{
    return m_statusText;
}

void BrivoFolderBrowser::showUnavailable(const QString& address)
{
    setStatus(address.isEmpty() ? QStringLiteral("The page you are looking for is currently unavailable !!!")
                                : mmFile::SingleQuoted(address) + QStringLiteral(" is currently unavailable !!!"));
}

// ---- The address box ----------------------------------------------------------------------------

void BrivoFolderBrowser::onAddressEntered()
{
    QString text = m_ui->cmbURL->currentText();
    if (text.isEmpty())
        return;
    // A typed password is used, never shown on.
    if (const QString shown = mmFile::WithoutPassword(text); shown != text)
        m_ui->cmbURL->setEditText(shown);
    if (!platform::MayHang(text) && mmFile::IsFolder(text)) {
        const QString separator = mmFile::Separator(text);
        if (!separator.isEmpty() && !text.endsWith(separator))
            text += separator;
    }
    const int entry = m_ui->cmbURL->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    const ItemIdList pidl = entry >= 0 ? m_ui->cmbURL->itemData(entry).value<ItemIdList>() : ItemIdList();
    if (!pidl.isNull())
        NavigateTV(pidl);
    else
        NavigateTV(text);
}

bool BrivoFolderBrowser::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ui->cmbURL->lineEdit() || watched == m_ui->cmbURL) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                onAddressEntered();
                return true;
            }
        } else if (event->type() == QEvent::FocusIn && watched == m_ui->cmbURL->lineEdit()) {
            emit CombUrlGotFocus();
        } else if (event->type() == QEvent::FocusOut && watched == m_ui->cmbURL->lineEdit()) {
            emit CombUrlLostFocus();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Focus and life ------------------------------------------------------------------------------

// A child that goes away while it has the keyboard (the tree hidden, the folder view giving way
// to a page) would hand the keyboard to whatever comes next, often the other panel: it stays in
// this panel, in what the browser shows.
void BrivoFolderBrowser::onFocusChanged(QWidget* old, QWidget* now)
{
    if (!old || old->isVisible() || !isAncestorOf(old) || !isVisible() || (now && isAncestorOf(now)))
        return;
    QWidget* view = browser()->showsFolder() ? folderView()->itemView() : browser()->currentView();
    if (view && view->isVisible())
        view->setFocus(Qt::OtherFocusReason);
}

void BrivoFolderBrowser::ThisGotFocus()
{
    QPalette palette = m_ui->cmbURL->palette();
    palette.setColor(QPalette::Base, QApplication::palette().color(QPalette::Base));
    m_ui->cmbURL->setPalette(palette);
    const int entry = m_ui->cmbURL->findText(DisplayAddress(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (entry >= 0)
        m_ui->cmbURL->setCurrentIndex(entry);
    if (m_embedded)
        raisePanelProperty();
    if (!m_firstFocus) {
        m_firstFocus = true;
        firstFocusLoading();
    }
}

void BrivoFolderBrowser::ThisLostFocus()
{
    QPalette palette = m_ui->cmbURL->palette();
    palette.setColor(QPalette::Base, QApplication::palette().color(QPalette::Button));
    m_ui->cmbURL->setPalette(palette);
}

void BrivoFolderBrowser::Activate()
{
    // Hidden first: a hidden tree puts off watching its open folders until it shows.
    SetTreeVisible(false);
    tree()->Activate();
    m_embedded = true;
    TempDir();
}

void BrivoFolderBrowser::Terminate(bool bClearAll)
{
    if (m_unloading)
        return;
    m_unloading = true;
    stopEverything(bClearAll);
    m_unloading = false;
}

void BrivoFolderBrowser::stopEverything(bool clearAll)
{
    browser()->Stop();
    if (clearAll)
        clearSharedTables();
    tmrStatus.stop();
    tree()->Terminate();
    m_embedded = false;
}

void BrivoFolderBrowser::SetTempDir(QString& sTempDir)
{
    s_tempDir = mmFile::AddTrailingSeparator(mmFile::ShortPath(sTempDir));
    QDir().mkpath(s_tempDir);
}

void BrivoFolderBrowser::OpenArchiveEx(const QString& url)
{
    emit OpenArchive(url);
}

void BrivoFolderBrowser::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_firstPaint) {
        m_firstPaint = true;
        setStatus(QStringLiteral("Double-click empty space to go upward. Thanks !!!"));
    }
}
