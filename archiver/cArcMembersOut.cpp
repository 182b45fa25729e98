/*
 * Brings members of the shown archive out through the host's worker. Extract unpacks a selection
 * and hands the files on as cArcMemberMimeData, or calls failed. ExtractInto unpacks a list file's
 * members into a private folder and moves the part under the browser's current folder into a
 * target. It then removes the private folder.
 */
#include "archiver/cArcMembersOut.h"

#include "archiver/ArcBrowserHost.h"
#include "archiver/cArcMemberMimeData.h"
#include "archiver/engine/cArchiveSession.h"
#include "archiver/engine/mArcExtract.h"
#include "common/mmFileOper.h"
#include "common/ui/mmClipFileCopy.h"

#include <QDir>
#include <QWidget>

#include <memory>

cArcMembersOut::cArcMembersOut(ArcBrowserHost& host, QWidget* window)
    : m_host(host)
    , m_window(window)
{
}

void cArcMembersOut::Extract(const QStringList& keys, const QString& list, const QString& listFile,
    std::function<void(QMimeData*)> handOn, std::function<void()> failed)
{
    const cArchiveSession session = m_host.ShownArchive();
    // Shared, so the work that fills it on the worker and done, which reads it, see the same list.
    auto paths = std::make_shared<QStringList>();
    const bool started = m_host.RunWork(
        [session, list, keys, paths](ArcRunUi& progress) -> common::Status {
            common::Result<QStringList> extracted = mArcExtract::ExtractSelection(session, list, keys, &progress);
            if (!extracted)
                return extracted.error();
            *paths = *extracted;
            return {};
        },
        QStringLiteral("Extraction Message"),
        [paths, listFile, handOn = std::move(handOn), failed](const common::Status& status) {
            if (status)
                handOn(new cArcMemberMimeData(*paths, listFile));
            else
                failed();
        });
    // A run that is not started also ends in failed.
    if (!started)
        failed();
}

void cArcMembersOut::ExtractInto(const QString& listFile, const QString& target, std::function<void()> done)
{
    const cArchiveSession session = m_host.ShownArchive();
    const QString unpacked = mArcExtract::MakePrivateFolder(session.tempFolder);
    // Without a private folder nothing is extracted and done is not called.
    if (unpacked.isEmpty())
        return;
    const bool started = m_host.RunWork(
        [session, unpacked, listFile](ArcRunUi& progress) {
            return mArcExtract::ExtractListInto(session, unpacked, listFile, &progress);
        },
        QStringLiteral("Extraction Message"),
        [this, unpacked, target, done](const common::Status&) {
            // What the shown folder holds goes to the target; names are checked against the folder.
            const QString shown = mArcExtract::PathInside(unpacked, m_host.CurrentKey().mid(1));
            // When PathInside gives an empty path, the whole private folder's content is moved.
            const QString source = shown.isEmpty() ? unpacked : shown;
            QString folder = target;
            const QStringList items
                = QDir(source).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
            if (!items.isEmpty())
                mmFileOper::ShellMove(m_window, source, folder, items.join(u'\0'), false);
            QDir(unpacked).removeRecursively();
            mmClipFileCopy::ClearClipboard();
            done();
        });
    if (!started)
        QDir(unpacked).removeRecursively();
}
