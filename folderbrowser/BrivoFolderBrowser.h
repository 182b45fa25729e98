#pragma once

#include "common/Result.h"
#include "folderbrowser/FolderViewHost.h"
#include "folderbrowser/PanelAddress.h"
#include "platform/shell/ItemIdList.h"

#include <QColor>
#include <QTimer>
#include <QWidget>

#include <memory>

class BrivoFolderTreeView;
class FolderViewBehaviour;
class cSelectFolderMenu;
class QComboBox;
class QProgressBar;
class QStatusBar;
class QToolBar;

namespace platform {
class BrowserControl;
class ShellFolderView;
}

namespace Ui {
class BrivoFolderBrowser;
}

// One browsing panel: an address box, the browser control that shows a folder or a page, the
// folder tree that decides which shell folder is current, and a status line. Hosts drive it
// through its methods and hear from it through its signals; nothing raises an error to a host.
class BrivoFolderBrowser : public QWidget, public FolderViewHost {
    Q_OBJECT
public:
    explicit BrivoFolderBrowser(QWidget* parent = nullptr);
    ~BrivoFolderBrowser() override;

    // The current location; all five are replaced together at each completed navigation.
    QString SelFolder_URL() const { return m_url; }
    QString SelFolder_LocName() const { return m_locName; }
    QString SelFolder_LocURL() const { return m_locUrl; }
    platform::ItemIdList SelFolder_Pidl() const { return m_pidl; }
    quint32 SelFolder_Attr() const { return m_attr; }

    // Colours are Windows colour values (0x00BBGGRR).
    quint32 ForeColor() const { return m_foreColor; }
    void SetForeColor(quint32 colour);
    quint32 BackColor() const { return m_backColor; }
    void SetBackColor(quint32 colour);
    quint32 hFont() const { return m_hFont; }
    int Style() const { return m_style; }
    void SetStyle(int style) { m_style = style; }
    bool IsBusy() const;
    void SetURL(const QString& url);
    int OpenOneClick() const override { return m_openOneClick; }
    void SetOpenOneClick(int value) { m_openOneClick = value; }

    // The tree's list of the folder selected for the address; null for anything else. An address
    // on a share that may hang is classified off the window's thread and opened when it is known.
    platform::ItemIdList NavigateTV(const QString& url);
    platform::ItemIdList NavigateTV(const platform::ItemIdList& pidl);
    void NavigateWB(const QString& url);
    void NavigateWB(const platform::ItemIdList& pidl);
    void GoUp();
    void GoBack();
    void GoForward();
    void GoToDriveRoot();
    void GoToNextDrive();
    bool GoToParent();
    bool GoToChild(QString& sName);
    platform::ItemIdList ParentPidl() const;
    void ShellNotify() override;
    void Refresh() override;
    void Reload();
    void StopEx();
    // Esc: stops a folder still being read (or an address still being asked about); true when one was.
    bool StopReading() override;
    void GetColWidth();
    void SetColWidth();
    void SetFontColor(const QString& sFontName, quint32 hFontLarge, quint32 hFontSmall, quint32 backColor = 0xFFFFFF,
                      quint32 foreColor = 0);
    void FileOperation(int& index, const QString& targetDir = {});
    int GetSelectedCount(QString& sFile) const;
    // The first selected item's name, however many are selected; empty when none is.
    QString FirstSelectedName() const;
    int GetSelectedFileList(QString& fileList) const;
    void SetSelectedFiles(const QString& sFiles);
    void InvertSelection();
    void AddFavoriteEx();
    void OrgFavoriteEx();
    void SwitchView(int nStyle);
    void ThisGotFocus() override;
    void ThisLostFocus();
    void PrintEx();
    void SaveAs();
    void OpenArchiveEx(const QString& url);
    void SetTempDir(QString& sTempDir);
    void Activate();
    void Terminate(bool bClearAll = false);
    void FireStatus() override;

    // The panel shows a file-system folder (as the last completed navigation found it).
    bool ShowsFolder() const { return m_shown == Shown::Folder; }
    // The can-go-up test of PanelProperty.
    bool CanGoUp() const;
    // The status line's text as shown (upper case), and a text for it from the host.
    QString StatusText() const;
    void ShowStatusText(const QString& text) { setStatus(text); }
    // Opens a folder-view item by row; true when it was handled.
    bool OpenItem(int row) override;
    // Goes up for the folder view (Backspace, clicks on empty space); true when it did something.
    bool GoUpFromView() override;
    // Asks a new name for a folder-view row through the rename dialog.
    void RenameItem(int row) override;
    void NewFolderHere() override;
    // A view chosen in the folder view's own menu, kept for the next folders too.
    void ChooseViewStyle(int style) override;
    QWidget* hostWidget() override { return this; }
    // The shared temporary folder (with its trailing separator).
    static QString TempDir();

    platform::BrowserControl* browser() const;
    platform::ShellFolderView* folderView() const override;
    BrivoFolderTreeView* tree() const;
    QComboBox* addressBox() const;
    // Puts the keyboard in the address box with its text selected, to type a new address over it.
    void FocusAddress();
    // The split percentage of the browser while the tree is shown.
    float SplitPercent() const { return m_split; }
    void SetTreeVisible(bool visible);
    bool TreeVisible() const;
    // The folder list's sort (column 0 name, 1 size, 2 type, 3 modified), kept from folder to folder.
    int SortColumn() const;
    Qt::SortOrder SortOrder() const;
    void SetSort(int column, Qt::SortOrder order);

signals:
    void PanelProperty(const QString& sTitle, bool bBack, bool bForward, bool bUp);
    void OpenURL(const QString& sURL);
    void OpenArchive(const QString& sURL);
    void OpenFTP(const QString& sURL);
    void CombUrlGotFocus();
    void CombUrlLostFocus();
    void NotifyURL(const QString& sURL, const QString& sLocName, const QString& sLocURL,
                   const platform::ItemIdList& nPidl, quint32 nAttr);
    void NotifySelection(int nCnt, const QString& sFile);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Browser events.
    void onBeforeNavigate2(const QString& url, bool& cancel);
    void onDocumentComplete(const QString& url);
    void onNavigateComplete2(const QString& url);
    void onTitleChange(const QString& text);
    void onCommandStateChange(int command, bool enabled);
    void onProgressChange(int progress, int progressMax);
    void onStatusTextChange(const QString& text);
    void onTreeSelectionChanged();
    void onFolderGone();
    void onStatusTick();
    void onAddressEntered();
    void onFocusChanged(QWidget* old, QWidget* now);
    void selectCameFrom();

    // What a completed location is, as far as the panel's commands care.
    enum class Shown { Nothing, Folder, File };

    common::Result<platform::ItemIdList> navigate(const QString& url);
    common::Result<platform::ItemIdList> navigateAs(const QString& url, const panel::AddressFacts& facts);
    platform::ItemIdList selectFolderInTree(const QString& path);
    common::Result<platform::ItemIdList> openFile(const QString& path, const panel::AddressFacts& facts);
    common::Result<platform::ItemIdList> navigateOther(const QString& text, const panel::AddressFacts& facts);
    static common::Error notDone(const QString& url);
    void askUrlType(const QString& text);
    Shown shownAt(const QString& url) const;
    void setCurrentFolder(const QString& folder);
    void setStatus(const QString& text);
    void showUnavailable(const QString& address);
    QString DisplayAddress() const;
    bool IsVirtualFolder() const;
    void ResetAddressBox();
    void rememberAddress();
    void raisePanelProperty();
    void updateFolderButton();
    QString itemName(int row) const;
    QList<int> selectedRows() const;
    void selectName(const QString& name);
    void transferSelection(int function, const QString& list, const QString& targetDir);
    void selectWhenListed(const QString& name);
    void setupToolbars();
    void onUpdatePopmenu();
    void firstFocusLoading();
    static void clearSharedTables();
    void stopEverything(bool clearAll);
    void applyLook();
    void openFolderMenu();
    void onSplitterMoved();
    void layoutSplit();

    std::unique_ptr<Ui::BrivoFolderBrowser> m_ui;
    std::unique_ptr<FolderViewBehaviour> m_behaviour;
    std::unique_ptr<cSelectFolderMenu> m_menu;
    QProgressBar* pBar1 = nullptr;
    QTimer tmrStatus;

    QString m_url, m_locName, m_locUrl;
    Shown m_shown = Shown::Nothing;
    quint64 m_factsTicket = 0;   // the address asked about off the window's thread, until stopped
    platform::ItemIdList m_pidl;
    quint32 m_attr = 0;
    QString m_pendingUrl;
    platform::ItemIdList m_pendingPidl;
    QString m_title;
    bool m_back = false, m_forward = false;
    QString m_sizeText;
    int m_colWidth = 0;
    float m_split = 50;
    quint32 m_foreColor = 0, m_backColor = 0xFFFFFF;
    quint32 m_hFont = 0;
    int m_style = 3;
    int m_openOneClick = 0;
    QString m_statusText;
    bool m_firstPaint = false;
    bool m_firstFocus = false;
    bool m_embedded = false;     // the browser's window is known: events are raised
    bool m_unloading = false;
    bool m_resolving = false;
    QString m_cameFrom;                      // the folder left by going up, selected in its parent
    platform::ItemIdList m_cameFromParent;    // a typed folder is being looked up in the tree: no navigation yet
};
