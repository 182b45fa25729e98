/*
 * Adds files dropped or pasted on the archive browser to the shown archive. Accept parks the paths
 * and starts tmrOLE; when the timer fires, addWaitingFiles asks the user and builds a
 * CRLF-separated list of paths relative to the first file's parent. At the archive root the files
 * are added directly. For a folder of the archive they are first copied into a private stage
 * shaped like that folder. addToArchive runs the add on the host's worker and removes any stage
 * afterwards.
 */
#include "archiver/cArcFilesIn.h"

#include "archiver/ArcBrowserHost.h"
#include "archiver/engine/cArchiveSession.h"
#include "archiver/engine/mArcEdit.h"
#include "archiver/engine/mArcExtract.h"
#include "common/boxara/Boxara.h"
#include "common/mmFile.h"
#include "common/mmFileOper.h"

#include <QDir>
#include <QWidget>

namespace {
const QString crlf = QStringLiteral("\r\n");
}

cArcFilesIn::cArcFilesIn(ArcBrowserHost& host, QWidget* window)
    : QObject(window)
    , m_host(host)
    , m_window(window)
{
    tmrOLE.setParent(this);
    tmrOLE.setObjectName(QStringLiteral("tmrOLE"));
    tmrOLE.setSingleShot(true);
    tmrOLE.setInterval(200);
    connect(&tmrOLE, &QTimer::timeout, this, &cArcFilesIn::addWaitingFiles);
}

// Only the first path is checked against the temp folder.
bool cArcFilesIn::CanTake(const QStringList& paths, bool archiveTakesFiles) const
{
    // Members of this archive brought out to the temp folder are not packed back in.
    return archiveTakesFiles && !paths.isEmpty() && !paths.first().startsWith(m_host.ShownArchive().tempFolder);
}

void cArcFilesIn::Accept(const QStringList& paths)
{
    // A second Accept before the timer fires replaces the paths and restarts the single-shot wait.
    m_waitingFiles = paths;
    // The drop finishes first; the question comes when the timer fires.
    tmrOLE.start();
}

void cArcFilesIn::Stop()
{
    tmrOLE.stop();
}

void cArcFilesIn::addWaitingFiles()
{
    // The list is taken and cleared first, so the same files cannot be added twice.
    const QStringList files = m_waitingFiles;
    m_waitingFiles.clear();
    if (files.isEmpty() || Boxara::instance().Show(QStringLiteral("Compress ") + QString::number(files.size())
                    + QStringLiteral(" files and folders ?") + crlf
                    + QStringLiteral("If files already exist, they will be overwritten."),
                QStringLiteral("Compressing..."), QStringLiteral("&Yes"), QStringLiteral("&No"))
            != 0)
        return;
    const QString key = m_host.CurrentKey();
    // Only the first file decides base; each entry of list is a path with base's length cut from
    // its front.
    const QString base = mmFile::ParentPart(mmFile::StripTrailingSeparator(files.first()));
    QString list;
    for (const QString& file : files)
        list += mmFile::StripTrailingSeparator(file).mid(base.size()) + crlf;
    if (key == QStringLiteral("\\")) {
        addToArchive(base, list, key, QString());
        return;
    }
    // Into a folder of the archive: the items are laid out as that folder below a private one.
    const QString stage = mArcExtract::MakePrivateFolder(m_host.ShownArchive().tempFolder);
    if (stage.isEmpty())
        return;
    const QString inner = key.mid(1).chopped(1);
    QString folder = stage + QString(inner).replace(u'\\', u'/') + u'/';
    if (mmFileOper::CreateFolderPath(folder)) {
        QStringList names;
        for (const QString& file : files)
            names << mmFile::StripTrailingSeparator(file).mid(base.size());
        mmFileOper::ShellCopy(m_window, base, folder, names.join(u'\0'), 0x0614);
        // Only inner is listed, relative to stage, so the archive receives that folder path with
        // the copied items below it.
        addToArchive(stage, inner + crlf, key, stage);
        return;
    }
    QDir(stage).removeRecursively();
}

void cArcFilesIn::addToArchive(const QString& base, const QString& list, const QString& folderKey, const QString& stage)
{
    const cArchiveSession session = m_host.ShownArchive();
    // The work reads a copy of the session rather than the host.
    const bool started = m_host.RunWork(
        [session, base, list](ArcRunUi& progress) {
            return mArcEdit::AddFiles(session.archive, session.kind, base, list, session.tempFolder, &progress);
        },
        QStringLiteral("LHA Message"),
        [this, folderKey, stage](const common::Status& status) {
            if (!stage.isEmpty())
                QDir(stage).removeRecursively();
            if (status)
                m_host.FillControl(folderKey);
        });
    // When the run does not start, the stage is removed here.
    if (!started && !stage.isEmpty())
        QDir(stage).removeRecursively();
}
