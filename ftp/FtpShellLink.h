#pragma once

#include "platform/shell/ItemIdList.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

class BrivoShellNotify;
class QDropEvent;
class QMimeData;
class QTreeWidget;
class QWidget;
class cFTPList;

// The FTP window's links to the desktop: its file list as a drag source and a drop target, the
// clipboard, and the shell notifier that sees a transfer-list file land in a local folder.
// Files leave as a transfer-list file (the selected remote names); when the desktop copies it
// somewhere, the window downloads what it names into that folder. Local files dropped or pasted
// onto the list are uploaded.
class FtpShellLink : public QObject {
    Q_OBJECT
public:
    // What the link asks of the FTP window: the transfers start there, with its progress window.
    class Window {
    public:
        virtual ~Window() = default;
        virtual bool IsBusyNow() const = 0;
        // The listing the file list shows, or none.
        virtual const cFTPList* ShownListing() const = 0;
        // The connection can go on with a transfer where it stopped (the questions offer "Resume").
        virtual bool CanResume() const = 0;
        virtual void UploadLocalPaths(const QStringList& paths, bool resume) = 0;
        virtual void DownloadTransferList(const QString& targetFolder, const QStringList& lines, bool resume) = 0;
    };

    FtpShellLink(Window& window, QWidget* owner, QTreeWidget* list, QTreeWidget* tree);
    ~FtpShellLink() override;

    // The lines of a transfer-list file: folders by full remote path, files as "name?size".
    static QStringList TransferListLines(const cFTPList& list, const QList<int>& selected);

    void Activate();
    void Terminate();
    // A connection that ends forgets what waited for the upload question.
    void StopTimer() { m_tmrOLE.stop(); }

    // The selected items of the current folder in a new transfer-list file; empty when there is none.
    QString WriteTransferList();
    const QString& TransferListFile() const { return m_transferListFile; }
    // The drag data: the file list of one transfer-list file, written when a drop target reads it.
    QMimeData* MakeDragData();
    void StartDrag();
    // Drag enter, drag move and drop on the file list.
    void ListDrop(QDropEvent* event);
    void CopyToClipboard();
    void PasteFromClipboard();
    // tmrOLE: the upload question for the dropped or pasted paths.
    void AskUploadDropped();
    // What the transfer-list file names goes into the folder; the file is used up.
    void DownloadTransferList(const QString& targetFolder, bool resume = false);

private:
    // True when the item was the landed transfer-list file.
    bool shellEvent(const platform::ItemIdList& pidl, const QString& path);
    bool refusedDrop(const QStringList& paths) const;

    Window& m_window;
    QTreeWidget* m_list;
    QTreeWidget* m_tree;
    BrivoShellNotify* m_notify;
    QTimer m_tmrOLE;
    QStringList m_droppedPaths;
    QString m_transferListFile;
    QByteArray m_watchedDesktop;
};
