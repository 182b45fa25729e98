#include "ftp/engine/FtpDeleteTreeOperation.h"

#include "ftp/engine/FtpCommandOperation.h"
#include "ftp/engine/FtpListOperation.h"
#include "ftp/engine/FtpListingCache.h"
#include "ftp/engine/FtpOperationHost.h"
#include "ftp/engine/cFTPList.h"
#include "ftp/engine/mFTPMain.h"

FtpDeleteTreeOperation::FtpDeleteTreeOperation(FtpOperationHost& session, const cFTPList& shown, const QList<int>& selected)
    : FtpOperation(session)
    , m_current(session.CurrentFolder())
{
    for (int index : selected)
        take(shown, m_current, index);
}

void FtpDeleteTreeOperation::Start()
{
    next();
}

void FtpDeleteTreeOperation::Reply(const FtpReply& reply)
{
    const std::optional<CommandState> outcome = FtpCommandOperation::OutcomeOf(reply);
    if (!outcome)
        return;
    if (*outcome != CommandState::Succeeded)
        m_failed = true;
    if (m_state == State::Removing)
        removeNext();
    else
        next();
}

// Files first, then the next folder's listing; once nothing is left to list, the removals.
void FtpDeleteTreeOperation::next()
{
    if (!m_files.isEmpty()) {
        m_state = State::Deleting;
        send(QStringLiteral("DELE ") + m_files.takeFirst());
    } else if (!m_folders.isEmpty()) {
        listHead();
    } else {
        removeNext();
    }
}

void FtpDeleteTreeOperation::listHead()
{
    m_state = State::Listing;
    m_listing = m_folders.takeFirst();
    m_removals.append(m_listing);
    if (m_session.Cache().FindWhole(m_listing)) {
        takeListing(m_listing);
        return;
    }
    push(std::make_unique<FtpListOperation>(m_session, m_listing, FtpListOperation::Scope::Whole));
}

void FtpDeleteTreeOperation::SubOperationDone(CommandState outcome)
{
    // A folder that cannot be listed is still tried by RMD; a stopped listing stops it all.
    if (outcome == CommandState::Cancelled)
        finish(outcome);
    else if (outcome == CommandState::Succeeded)
        takeListing(m_listing);
    else
        next();
}

void FtpDeleteTreeOperation::takeListing(const QString& key)
{
    const cFTPList* list = m_session.Cache().FindWhole(key);
    for (int i = 0; list && i < list->FileNumb(); ++i)
        take(*list, key, i);
    next();
}

void FtpDeleteTreeOperation::take(const cFTPList& list, const QString& key, int index)
{
    // A name holding "/", "\" or ".." would send DELE or RMD to a path outside this folder; a
    // server that lists a folder inside every folder would have us descend for ever.
    const QString name = list.FileName(index);
    const bool plain = mFTPMain::IsPlainName(name);
    if (!plain || key.size() + name.size() > kMaxPath) {
        m_session.ReportLog({FtpLogKind::RefusedDelete, FtpDirection::Down, 0, name, key, plain ? 1 : 0});
        m_failed = true;
        return;
    }
    // A link is removed itself; following it would delete what it points to.
    if (list.IsFolder(index) && !list.IsLink(index))
        m_folders.append(list.Path(index));
    else
        m_files.append(key + name);
}

void FtpDeleteTreeOperation::removeNext()
{
    if (m_removals.isEmpty()) {
        finish(m_failed ? CommandState::Failed : CommandState::Succeeded);
        return;
    }
    m_state = State::Removing;
    const QString folder = m_removals.takeLast();
    m_session.Cache().Drop(folder);
    const QString relative = folder.startsWith(m_current) ? folder.mid(m_current.size()) : folder;
    send(QStringLiteral("RMD ") + mFTPMain::StripTrailingSlash(relative));
}
