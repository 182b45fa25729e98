#include "ftp/engine/FtpDownloadTreeOperation.h"

#include "ftp/engine/FtpBatchOperation.h"
#include "ftp/engine/FtpListOperation.h"
#include "ftp/engine/FtpListingCache.h"
#include "ftp/engine/FtpOperationHost.h"
#include "ftp/engine/cFTPList.h"
#include "ftp/engine/mFTPMain.h"

#include <QDir>

FtpDownloadTreeOperation::FtpDownloadTreeOperation(FtpOperationHost& session, const QString& targetFolder,
                                                   const QStringList& lines, bool resume)
    : FtpOperation(session)
    , m_localBase(targetFolder.endsWith(QLatin1Char('/')) ? targetFolder : targetFolder + QLatin1Char('/'))
    , m_resume(resume)
{
    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        // Folders are full paths ending with "/"; files end with "?size" (names may hold "?").
        (line.endsWith(QLatin1Char('/')) ? m_queue : m_files).append(line);
    }
}

void FtpDownloadTreeOperation::Start()
{
    m_current = m_session.CurrentFolder();
    nextFolder();
}

// Grows the file list with everything below the queued remote folders, making the local folders.
void FtpDownloadTreeOperation::nextFolder()
{
    while (!m_queue.isEmpty()) {
        const QString head = m_queue.takeFirst();
        // Link targets may point anywhere; only folders below the current one are fetched,
        // and each only once, so a link to a parent cannot loop.
        if (!head.startsWith(m_current) || head.size() <= m_current.size() || m_visited.contains(head))
            continue;
        m_visited.insert(head);
        const QString relative = head.mid(m_current.size());
        if (!mFTPMain::IsSafeRelativePath(relative) || !QDir().mkpath(m_localBase + relative))
            continue;
        if (m_session.Cache().FindWhole(head)) {
            takeListing(head, relative);
            continue;
        }
        m_listing = head;
        push(std::make_unique<FtpListOperation>(m_session, head, FtpListOperation::Scope::Whole));
        return;
    }
    if (m_files.isEmpty()) {
        fail(FtpError::NothingToTransfer);
        return;
    }
    m_state = State::Batch;
    push(std::make_unique<FtpBatchOperation>(m_session, FtpDirection::Down, m_localBase, m_files, m_resume));
}

void FtpDownloadTreeOperation::takeListing(const QString& folder, const QString& relative)
{
    const cFTPList* list = m_session.Cache().FindWhole(folder);
    for (int i = 0; list && i < list->FileNumb(); ++i) {
        if (list->IsFolder(i))
            m_queue.append(list->Path(i));
        else
            m_files.append(relative + list->FileName(i) + QLatin1Char('?') + list->FileSize(i));
    }
}

void FtpDownloadTreeOperation::SubOperationDone(CommandState outcome)
{
    if (m_state == State::Batch) {
        finish(outcome);
        return;
    }
    // A folder that cannot be listed is skipped.
    if (outcome == CommandState::Succeeded)
        takeListing(m_listing, m_listing.mid(m_current.size()));
    nextFolder();
}
