#pragma once

#include "archiver/ArcBrowserHost.h"
#include "archiver/cArcMembersOut.h"
#include "archiver/engine/cArchiveContents.h"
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
class cArcFilesIn;
class cNestedArchive;
class cArcListLayout;
class BrivoShellNotify;
struct ArchiverSetup;
class QAbstractItemView;
class QMenu;
class QMimeData;
class cArchiveListModel;
class cArchiveTreeModel;

// The archive browser: the folders of the archive as a tree, the members of the selected folder
// as a list, and commands to open, extract, add and delete members. One window at a time, and
// one more for each archive opened from inside another (a data.tar.xz in a .deb): that window
// shows a private copy, read only, and goes with the window it was opened from. It owns its
// archive (the session): the listing is read on a worker and shown as it arrives, and the
// extractions and changes run on a worker with their progress window.
class fArcMain : public QWidget, public ArcBrowserHost {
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
    const cArchiveSession& ShownArchive() const override { return m_session; }
    // Open until the window is closed.
    bool IsOpen() const { return m_open; }

    // Reads the session's archive again and shows folder sRoot ("\" the root, \docs\ a folder;
    // the root when the archive has no such folder) once it is read. The reading goes on a worker,
    // its members shown as they arrive: Esc stops it with the entries read so far, closing the
    // window ends it.
    void FillControl(const QString& sRoot) override;
    // The private copy of a member the window shows; empty for an archive of the user's.
    QString NestedCopyFolder() const;
    // True while a listing is being read.
    bool IsReading() const { return m_contents.IsReading(); }
    // True while an extraction or a change of the archive runs.
    bool IsWorking() const;
    bool RunWork(cArcJob::Work work, const QString& errorTitle,
        std::function<void(const common::Status&)> done) override;
    // The folder key shown, "\" for the root.
    QString CurrentKey() const override;
    // Shows the folder of a key when the archive has it; false otherwise.
    bool ShowFolder(const QString& key);

    // The commands, as the menu, the keys and the buttons run them.
    void GoUp();
    // A folder is shown; an archive opens in a window of its own, any other file with the
    // desktop's program.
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
    // The copy of a member that is an archive, shown in a new window above this one.
    void openNested(std::unique_ptr<cNestedArchive> nested, qint32 kind);
    void setUpMenu();
    void onListingEnded(const common::Status& status, bool stopped);
    // While reading, the commands are off.
    void showReading(bool reading);
    void resetColumns();
    void showStatusOfArchive();
    void showFolderNumber(int folder);
    void sortBy(int column);
    void refreshCommands();
    void selectionStatus();
    void addressEntered();
    void invertSelection();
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
    void onShellEvent(const platform::ItemIdList& pidl, const QString& path);
    void extractDroppedList(const QString& target);
    void extractListTo(const QString& target);
    // The list file goes; the pending one is forgotten when it is that one.
    void forgetListFile(const QString& listFile);

    std::unique_ptr<Ui::fArcMain> ui;
    const ArchiverSetup& m_setup;
    cArchiveSession m_session;
    cArchiveContents m_contents;
    QString m_fillRoot;  // the folder to show once the listing is read
    ArcRunWindows* m_run = nullptr;
    cArcMembersOut m_membersOut;
    cArchiveListModel* m_list = nullptr;
    cArchiveTreeModel* m_tree = nullptr;
    QMenu* mnuEdit = nullptr;
    QMenu* mnuView = nullptr;
    BrivoShellNotify* BrivoShellNotify1 = nullptr;
    cArcFilesIn* m_filesIn = nullptr;
    cArcListLayout* m_layout = nullptr;
    bool m_open = true;
    bool m_sortDescending = true;  // flipped by each header click: the first one in a folder ascends
    bool m_dragging = false;
    bool m_dragRunning = false;
    QPoint m_pressAt;
    QString m_pendingListFile;
    std::unique_ptr<cNestedArchive> m_nested;  // the copy shown, removed with the window
};
