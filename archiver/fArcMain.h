#pragma once

#include "archiver/engine/cArchiveIndex.h"
#include "archiver/engine/cArchiveListing.h"
#include "archiver/engine/cArchiveReader.h"
#include "archiver/engine/cArchiveSession.h"
#include "archiver/engine/cArcJob.h"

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
class ArcRunWindows;
class BrivoShellNotify;
struct ArchiverSetup;
class QAbstractItemView;
class QMenu;
class QMimeData;
class cArchiveListModel;
class cArchiveTreeModel;

// The archive browser: the folders of the archive as a tree, the members of the selected folder
// as a list, and commands to open, extract, add and delete members. One window at a time. It owns
// its archive (the session): the listing is read on a worker and shown as it arrives, and the
// extractions and changes run on a worker with their progress window.
class fArcMain : public QWidget {
    Q_OBJECT
public:
    // The window, made when there is none; the setup outlives it.
    static fArcMain* Open(const ArchiverSetup& setup, QWidget* parent);
    static fArcMain* Instance();
    // Closes the window if it is open.
    static void UnloadAll();

    ~fArcMain() override;

    // The archive the window shows, its kind and its folder: set them, then FillControl.
    cArchiveSession& Session() { return m_session; }
    // Open until the window is closed.
    bool IsOpen() const { return m_open; }

    // Reads the session's archive again and shows folder sRoot ("\" the root, \docs\ a folder;
    // the root when the archive has no such folder) once it is read. The reading goes on a worker,
    // its members shown as they arrive: Esc stops it with the entries read so far, closing the
    // window ends it.
    void FillControl(const QString& sRoot);
    // True while a listing is being read.
    bool IsReading() const { return m_reader.IsReading(); }
    // True while an extraction or a change of the archive runs.
    bool IsWorking() const;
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

signals:
    // The listing is read (or stopped, or failed) and the folder shown.
    void ListingShown();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    fArcMain(const ArchiverSetup& setup, QWidget* parent);

    void setUpControls();
    void setUpMenu();
    void onBatch(const QList<cArchiveListing::Entry>& entries);
    void onListingEnded(const common::Status& status, bool stopped);
    // While reading, the commands are off.
    void showReading(bool reading);
    // Runs work on a worker with the progress window; false when a run is going already.
    bool runWork(cArcJob::Work work, const QString& errorTitle, std::function<void(const common::Status&)> done);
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
    // The selected members, extracted on a worker, then handed on as files.
    void membersOut(std::function<void(QMimeData*)> handOn);
    void startDrag();
    void addWaitingFiles();
    void addToArchive(const QString& base, const QString& list, const QString& folderKey, const QString& stage);
    void onShellEvent(const platform::ItemIdList& pidl, const QString& path);
    void extractDroppedList(const QString& listFile);
    void extractListTo(const QString& target);

    std::unique_ptr<Ui::fArcMain> ui;
    const ArchiverSetup& m_setup;
    cArchiveSession m_session;
    cArchiveListing m_listing;  // shown
    cArchiveIndex m_index;
    cArchiveListing m_nextListing;  // a new reading's, until it is read
    cArchiveIndex m_nextIndex;
    bool m_live = false;  // the reading fills what is shown
    QString m_shownArchive;
    cArchiveReader m_reader;
    QString m_fillRoot;  // the folder to show once the listing is read
    ArcRunWindows* m_run = nullptr;
    cArchiveListModel* m_list = nullptr;
    cArchiveTreeModel* m_tree = nullptr;
    QMenu* mnuEdit = nullptr;
    QMenu* mnuView = nullptr;
    BrivoShellNotify* BrivoShellNotify1 = nullptr;
    QTimer tmrOLE;
    bool m_open = true;
    bool m_sortDescending = true;  // flipped by each header click: the first one in a folder ascends
    int m_share = 50;
    bool m_dragging = false;
    bool m_dragRunning = false;
    QPoint m_pressAt;
    QStringList m_waitingFiles;
    QString m_pendingListFile;
};
