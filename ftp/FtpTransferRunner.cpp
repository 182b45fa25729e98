/*
 * Runs the FTP window's transfers behind one progress window. Run or OpenRemoteFile shows the
 * window through startProgress, disables the locked controls and emits Locked(true). It then
 * registers a continuation with FtpReplyWait for the operation id, which unloads the window before
 * calling the caller's handler. While the window exists, the session's signals feed it progress
 * values, per-file labels built with m_host, and a fresh caption when a batch starts. The window
 * is made once and reused, and only its Unloaded signal re-enables the controls and emits
 * Locked(false).
 */
#include "ftp/FtpTransferRunner.h"

#include "common/mmShellExe.h"
#include "ftp/FtpReplyWait.h"
#include "ftp/FtpSettings.h"
#include "ftp/engine/FtpRemoteSession.h"
#include "ftp/engine/mFTPMain.h"
#include "ftp/fFTPProgress.h"
#include "ftp/mFTPQuestions.h"
#include "ftp/mFTPTexts.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>

FtpTransferRunner::FtpTransferRunner(FtpRemoteSession& session, FtpReplyWait& wait, QWidget* window, QList<QWidget*> locked)
    : QObject(window)
    , m_session(session)
    , m_wait(wait)
    , m_window(window)
    , m_locked(std::move(locked))
{
    // Progress reports that arrive while no window exists are dropped; m_progress is a QPointer,
    // so it reads null once the window is deleted.
    connect(&m_session, &FtpRemoteSession::ProgressChanged, this, [this](const FtpProgress& progress) {
        if (m_progress)
            m_progress->Show(progress);
    });
    connect(&m_session, &FtpRemoteSession::FileStarted, this, &FtpTransferRunner::showFile);
    // A batch started by the engine shows the window again with its direction's caption, replacing
    // the caption Run set.
    connect(&m_session, &FtpRemoteSession::BatchStarted, this,
            [this](FtpDirection direction) { startProgress(mFTPTexts::BatchCaption(direction)); });
}

bool FtpTransferRunner::Busy() const
{
    // False when no window was ever made or it has been destroyed; otherwise the window's own Busy
    // state decides.
    return m_progress && m_progress->Busy();
}

void FtpTransferRunner::Run(const QString& caption, FtpOperationId id, Then then)
{
    startProgress(caption);
    // The handler is moved into the continuation, and the window is unloaded before it runs,
    // whatever the status.
    m_wait.Then(id, [this, then = std::move(then)](const common::Status& status) {
        EndProgress();
        if (then)
            then(status);
    });
}

void FtpTransferRunner::startProgress(const QString& caption)
{
    if (!m_progress) {
        // The window is created and connected only here, so repeated starts reuse it without
        // connecting its signals twice.
        m_progress = new fFTPProgress(m_window);
        m_progress->SetProtocol(m_session.Protocol());
        connect(m_progress, &fFTPProgress::CancelRequested, this, [this] { m_session.Cancel(); });
        connect(m_progress, &fFTPProgress::Unloaded, this, [this] {
            // Unlocking is tied to the window's Unloaded signal, so the controls come back however
            // the window closes, not only through EndProgress.
            for (QWidget* control : m_locked)
                control->setEnabled(true);
            emit Locked(false);
        });
    }
    m_progress->SetCaption(caption);
    m_progress->show();
    // Locking repeats on every start; disabling controls that are already disabled changes
    // nothing.
    for (QWidget* control : m_locked)
        control->setEnabled(false);
    emit Locked(true);
}

void FtpTransferRunner::EndProgress()
{
    if (m_progress)
        m_progress->Unload();
}

void FtpTransferRunner::showFile(const FtpFileTransfer& file)
{
    if (!m_progress)
        return;
    // m_host and remoteFolder are joined as they are, with no separator added between them.
    const QString remote = m_host + file.remoteFolder;
    // The labels run from source to target: a download shows remote then local, an upload local
    // then remote.
    if (file.direction == FtpDirection::Down)
        m_progress->SetLabels(remote, file.localFolder, file.name);
    else
        m_progress->SetLabels(file.localFolder, remote, file.name);
}

void FtpTransferRunner::OpenRemoteFile(const QString& name, qint64 size, Then then)
{
    // A name that is not plain returns at once, with no transfer and without calling then.
    if (!mFTPMain::IsPlainName(name))
        return;
    // The temporary folder gets a trailing slash if it lacks one, e.g. "/tmp" becomes "/tmp/" and
    // the file goes to "/tmp/a.txt".
    QString folder = ftpSettings().FtpTempFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QString localPath = folder + name;
    // Any older copy is deleted first, so a file found after the download comes from this
    // download; a failed removal is ignored.
    QFile::remove(localPath);
    // A one-item batch carries the name together with its size.
    const QString batch = mFTPMain::MakeBatchItem(name, size);
    Run(QStringLiteral("Downloading..."), m_session.DownloadBatch(folder, {batch}),
        [this, localPath, then = std::move(then)](const common::Status& status) {
            // The caller hears the status first; the copy is then opened only if a regular file
            // exists at the path, whatever the status was.
            then(status);
            if (QFileInfo(localPath).isFile())
                openLocalCopy(localPath);
        });
}

void FtpTransferRunner::openLocalCopy(const QString& path)
{
    // A file type the desktop has a program for opens in that program; otherwise the user is asked
    // before anything else happens.
    if (mmShellExe::HasAssociation(path)) {
        mmShellExe::OpenDocument(path, true);
        return;
    }
    if (!mFTPQuestions::OpenWithTextEditor())
        return;
    // "Notepad" is the desktop's plain text editor.
    for (const char* editor : {"gnome-text-editor", "gedit", "kate", "kwrite", "mousepad", "xed", "pluma", "featherpad"}) {
        // The first editor in the fixed list that is found on the search path opens the file as a
        // detached process; if none is found, nothing happens.
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(editor));
        if (!program.isEmpty()) {
            QProcess::startDetached(program, {path});
            return;
        }
    }
}
