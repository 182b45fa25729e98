#pragma once

#include "archiver/engine/cArchiveIndex.h"
#include "archiver/engine/cArchiveListing.h"

#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace Ui {
class fArcMain;
}
namespace platform {
class ItemIdList;
}
class BrivoShellNotify;
class QAbstractItemView;
class QMenu;
class QMimeData;
class cArchiveListModel;
class cArchiveTreeModel;

// The archive browser: the folders of the archive as a tree, the members of the selected folder
// as a list, and commands to open, extract, add and delete members. One window at a time.
class fArcMain : public QWidget {
    Q_OBJECT
public:
    // The window, made when there is none.
    static fArcMain* Open(QWidget* parent);
    static fArcMain* Instance();
    // Closes the window if it is open.
    static void UnloadAll();

    ~fArcMain() override;

    // Reads the current archive again and shows folder sRoot ("\" the root, \docs\ a folder;
    // the root when the archive has no such folder). Events run while the listing is read: Esc
    // stops it with the entries read so far, closing the window ends it.
    void FillControl(const QString& sRoot);
    // True while a listing is being read.
    bool IsReading() const { return m_reading != Reading::Idle; }
    // The folder key shown, "\" for the root.
    QString CurrentKey() const;
    // Shows the folder of a key when the archive has it; false otherwise.
    bool ShowFolder(const QString& key);

    // The commands, as the menu, the keys and the buttons run them.
    void GoUp();
    void OpenItem(int row);
    void Extract();
    void Add();
    void DeleteMembers();
    void CopyOut();
    // Files on the clipboard to add; false when none are taken.
    bool PasteIn();
    // Files to add (ZIP and LHA only): kept until tmrOLE fires, as after a drop.
    bool AcceptFiles(const QStringList& paths);
    // The selected members as files for a drop target or the clipboard.
    QMimeData* SelectionData();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Reading { Idle, Running, Stopped, Closed };

    explicit fArcMain(QWidget* parent);

    void setUpControls();
    void setUpMenu();
    // False when the window was closed while the listing was read.
    bool loadListing();
    cArchiveListing::Progress readingProgress();
    // While reading, the commands are off.
    void showReading(bool reading);
    // False when the window was closed meanwhile.
    bool endReading();
    void resetColumns();
    void showStatusOfArchive();
    void showFolderNumber(int folder);
    void sortBy(int column);
    void refreshCommands();
    void selectionStatus();
    void addressEntered();
    void setViewStyle(int style);
    void invertSelection();
    void splitterMoved();
    // The list gets the share of the height, the tree the rest.
    void applyShare();
    QStringList selectedKeys() const;
    QList<int> selectedRows() const;
    QAbstractItemView* activeView() const;
    bool canAdd() const;
    bool canTake(const QStringList& paths) const;
    bool listKey(QKeyEvent* key);
    bool listMouse(QObject* viewport, QEvent* event);
    bool listDrop(QEvent* event);
    void startDrag();
    void addWaitingFiles();
    bool addToArchive(const QString& base, const QString& list, const QString& folderKey);
    void onShellEvent(const platform::ItemIdList& pidl, const QString& path);
    void extractDroppedList(const QString& target);

    std::unique_ptr<Ui::fArcMain> ui;
    std::unique_ptr<cArchiveListing> m_listing;
    cArchiveIndex m_index;
    cArchiveListModel* m_list = nullptr;
    cArchiveTreeModel* m_tree = nullptr;
    QMenu* mnuEdit = nullptr;
    QMenu* mnuView = nullptr;
    BrivoShellNotify* BrivoShellNotify1 = nullptr;
    QTimer tmrOLE;
    Reading m_reading = Reading::Idle;
    bool m_sortDescending = true;  // flipped by each header click: the first one in a folder ascends
    int m_share = 50;
    bool m_dragging = false;
    bool m_dragRunning = false;
    QPoint m_pressAt;
    QStringList m_waitingFiles;
    QString m_pendingListFile;
};
