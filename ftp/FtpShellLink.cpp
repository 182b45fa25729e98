/*
 * Links the remote file list to the desktop through a transfer-list file: a UTF-8 text file in the
 * FTP temp folder that names the selected remote entries. Copying writes the file at once; a drag
 * writes it only when the drop target asks for the data. When the shell notifier reports the file
 * landing in a local folder, shellEvent takes it back, asks the user and passes its lines to the
 * window for download. Dropped or pasted local paths are stored, and the single-shot timer then
 * asks whether to upload them. m_transferListFile ties together writing the file, refusing its
 * return and the download.
 */
#include "ftp/FtpShellLink.h"

#include "common/mmFile.h"
#include "ftp/FtpRemoteTree.h"
#include "ftp/FtpSettings.h"
#include "ftp/engine/cFTPList.h"
#include "ftp/mFTPQuestions.h"
#include "platform/core/FileName.h"
#include "platform/shell/ClipboardFileList.h"
#include "platform/shell/LandedListFile.h"
#include "platform/shell/ShellChangeHub.h"
#include "shellnotify/BrivoShellNotify.h"

#include <QClipboard>
#include <QDrag>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QPointer>
#include <QTreeWidget>

#include <memory>

using platform::ClipboardFileList;

namespace {

// The drag data of the file list: a file list of one transfer-list file, written only when a
// drop target asks for the data.
class TransferListMimeData : public QMimeData {
public:
    // m_link is a QPointer, so if the link is destroyed before a target reads the data, no file is
    // written.
    explicit TransferListMimeData(FtpShellLink* link) : m_link(link) {}

    QStringList formats() const override
    {
        // The formats are those of a file list with no files, plus the marker format.
        const std::unique_ptr<QMimeData> shape(ClipboardFileList::toMimeData({}));
        return shape->formats() << QString::fromLatin1(platform::LandedListFile::AsksOnLandingFormat);
    }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType) const override
    {
        // The marker format answers '1' without writing any file.
        if (mimeType == QLatin1String(platform::LandedListFile::AsksOnLandingFormat))
            return QByteArray("1");
        // The file is written on the first data request and reused for later ones; m_file is
        // mutable because retrieveData is const.
        if (m_file.isEmpty() && m_link)
            m_file = m_link->WriteTransferList();
        if (m_file.isEmpty())
            return {};
        const std::unique_ptr<QMimeData> list(ClipboardFileList::toMimeData({m_file}));
        // A format the file list does not provide gives an empty QVariant.
        return list->hasFormat(mimeType) ? QVariant(list->data(mimeType)) : QVariant();
    }

private:
    QPointer<FtpShellLink> m_link;
    mutable QString m_file;
};

} // namespace

FtpShellLink::FtpShellLink(Window& window, QWidget* owner, QTreeWidget* list, QTreeWidget* tree)
    : QObject(owner)
    , m_window(window)
    , m_list(list)
    , m_tree(tree)
    , m_notify(new BrivoShellNotify(owner))
{
    m_notify->setObjectName(QStringLiteral("BrivoShellNotify1"));
    m_notify->hide();
    connect(m_notify, &BrivoShellNotify::ShellEvent, this,
            [this](const QString&, const platform::ItemIdList& pidl1, const QString& name1, const QString& path1,
                   const QString&, const platform::ItemIdList& pidl2, const QString& name2, const QString& path2,
                   const QString&) {
                // The first item is looked at first, then the second.
                Q_UNUSED(name1) Q_UNUSED(name2)
                if (!shellEvent(pidl1, path1))
                    shellEvent(pidl2, path2);
            });
    // The upload question is asked 200 ms after a drop or paste, from the timer, so it opens after
    // the drop handler has returned.
    m_tmrOLE.setInterval(200);
    m_tmrOLE.setSingleShot(true);
    connect(&m_tmrOLE, &QTimer::timeout, this, &FtpShellLink::AskUploadDropped);
}

FtpShellLink::~FtpShellLink()
{
    Terminate();
}

void FtpShellLink::Activate()
{
    m_notify->Activate();
    // Other programs' copies are seen in watched folders only; the desktop is where a file
    // dragged out of the window most often lands.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // The desktop is watched only once; m_watchedDesktop keeps the encoded path so that Terminate
    // can unwatch it.
    if (m_watchedDesktop.isEmpty() && QFileInfo(desktop).isDir()) {
        m_watchedDesktop = platform::EncodeFileName(desktop);
        platform::ShellChangeHub::instance().watchFolder(m_watchedDesktop);
    }
}

void FtpShellLink::Terminate()
{
    m_notify->Terminate();
    if (!m_watchedDesktop.isEmpty())
        platform::ShellChangeHub::instance().unwatchFolder(std::exchange(m_watchedDesktop, {}));
}

QStringList FtpShellLink::TransferListLines(const cFTPList& list, const QList<int>& selected)
{
    QStringList lines;
    for (int index : selected) {
        // A folder entry gives its remote path; a file 'a.txt' with size '120' gives 'a.txt?120'.
        if (list.IsFolder(index))
            lines.append(list.Path(index));
        else
            lines.append(list.FileName(index) + QLatin1Char('?') + list.FileSize(index));
    }
    return lines;
}

QString FtpShellLink::WriteTransferList()
{
    const cFTPList* listing = m_window.ShownListing();
    // Nothing is written while the window is busy, when there is no listing, or when nothing is
    // selected.
    if (m_window.IsBusyNow() || !listing || m_list->selectedItems().isEmpty())
        return {};
    QList<int> selected;
    for (const QTreeWidgetItem* item : m_list->selectedItems())
        selected.append(item->data(0, FtpRemoteTree::EntryRole).toInt());
    const QStringList lines = TransferListLines(*listing, selected);
    // QTemporaryFile replaces XXXXXX with a unique part. Auto-remove is off so the file outlives
    // this object; DownloadTransferList removes it later.
    QTemporaryFile file(mmFile::AddTrailingSeparator(ftpSettings().FtpTempFolder) + QStringLiteral("DPX_XXXXXX.tmp"));
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    // Each line ends in CRLF, and the file ends with an empty line.
    file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n")).toUtf8());
    // Each write replaces m_transferListFile, so only the newest file is remembered.
    m_transferListFile = file.fileName();
    return m_transferListFile;
}

QMimeData* FtpShellLink::MakeDragData()
{
    return new TransferListMimeData(this);
}

void FtpShellLink::StartDrag()
{
    // Drops on the list are turned off during the drag so the list cannot take its own drag; exec
    // blocks until the drag ends.
    m_list->setAcceptDrops(false);
    auto* drag = new QDrag(m_list);
    drag->setMimeData(MakeDragData());
    drag->exec(Qt::CopyAction);
    m_list->setAcceptDrops(true);
}

bool FtpShellLink::refusedDrop(const QStringList& paths) const
{
    // The window's own transfer-list files come back from the temporary folder; they never upload.
    const QString temp = mmFile::ShortPath(ftpSettings().FtpTempFolder);
    // Paths are compared in short form so that long and short spellings of the temp folder match.
    // Only the first path is checked.
    return paths.isEmpty() || mmFile::ShortPath(paths.first()).startsWith(temp);
}

void FtpShellLink::ListDrop(QDropEvent* drop)
{
    const QStringList paths = ClipboardFileList::fromMimeData(drop->mimeData());
    // A drop is refused when it comes from the list itself, when the tree is empty, or when it is
    // the window's own temp file.
    if (drop->source() == m_list || m_tree->topLevelItemCount() == 0 || refusedDrop(paths)) {
        drop->ignore();
        return;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    // Drag enter and move events are only accepted. A real drop stores the paths and starts the
    // timer, unless the window is busy.
    if (drop->type() == QEvent::Drop && !m_window.IsBusyNow()) {
        m_droppedPaths = paths;
        m_tmrOLE.start();
    }
}

void FtpShellLink::CopyToClipboard()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const QString file = WriteTransferList();
    QGuiApplication::restoreOverrideCursor();
    if (!file.isEmpty())
        QGuiApplication::clipboard()->setMimeData(ClipboardFileList::toMimeData({file}));
}

void FtpShellLink::PasteFromClipboard()
{
    m_droppedPaths = ClipboardFileList::fromMimeData(QGuiApplication::clipboard()->mimeData());
    // Pasting the window's own copied transfer-list file does nothing. Any other paste replaces
    // paths still waiting for the question.
    if (m_droppedPaths.isEmpty() || m_droppedPaths.first() == m_transferListFile)
        return;
    m_tmrOLE.start();
}

void FtpShellLink::AskUploadDropped()
{
    const auto answer = mFTPQuestions::ConfirmUpload(int(m_droppedPaths.size()), m_window.CanResume());
    // Any answer other than No uploads the paths; Resume tells the window to continue transfers
    // where they stopped.
    if (answer != mFTPQuestions::TransferAnswer::No)
        m_window.UploadLocalPaths(m_droppedPaths, answer == mFTPQuestions::TransferAnswer::Resume);
}

void FtpShellLink::DownloadTransferList(const QString& targetFolder, bool resume)
{
    QFile file(m_transferListFile);
    // A file that cannot be opened gives no lines. Either way, the file is removed and forgotten
    // before the window downloads.
    const QStringList lines = file.open(QIODevice::ReadOnly)
                                  ? QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)
                                  : QStringList();
    file.close();
    QFile::remove(m_transferListFile);
    m_transferListFile.clear();
    m_window.DownloadTransferList(targetFolder, lines, resume);
}

// The desktop copied the transfer-list file into a folder: the copy is taken back and, once the
// user agrees, what it names is downloaded into that folder.
bool FtpShellLink::shellEvent(const platform::ItemIdList& pidl, const QString& path)
{
    // TakeBack gives a folder only when the event concerns the transfer-list file; otherwise the
    // event is not handled here.
    const auto folder = platform::LandedListFile::TakeBack(m_transferListFile, ftpSettings().FtpTempFolder, pidl, path);
    if (!folder)
        return false;
    QFile file(m_transferListFile);
    const QString content = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    file.close();
    // The question is shown the file's raw text.
    const auto answer = mFTPQuestions::ConfirmDownload(content, *folder, m_window.CanResume());
    if (answer != mFTPQuestions::TransferAnswer::No)
        DownloadTransferList(*folder, answer == mFTPQuestions::TransferAnswer::Resume);
    return true;
}
