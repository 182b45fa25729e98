#include "ftp/engine/FtpListOperation.h"

#include "ftp/engine/FtpCommandOperation.h"
#include "ftp/engine/FtpDataChannel.h"
#include "ftp/engine/FtpListingCache.h"
#include "ftp/engine/FtpOperationHost.h"
#include "ftp/engine/FtpConnectionParams.h"
#include "ftp/engine/FtpTransferOperation.h"
#include "ftp/engine/mFTPMain.h"

namespace {

QString changeTo(const QString& folder)
{
    return QStringLiteral("CWD ") + mFTPMain::StripTrailingSlash(folder);
}

} // namespace

FtpListOperation::FtpListOperation(FtpOperationHost& session, const QString& key)
    : FtpOperation(session)
    , m_key(key)
{
}

void FtpListOperation::Start()
{
    m_session.ReportStatus({FtpActivity::GettingList, FtpDirection::Down, {}, 0, 0});
    m_state = State::Type;
    send(QStringLiteral("TYPE A"));
}

void FtpListOperation::Reply(const FtpReply& reply)
{
    const std::optional<CommandState> outcome = FtpCommandOperation::OutcomeOf(reply);
    if (!outcome)
        return;
    const bool agreed = *outcome == CommandState::Succeeded;
    switch (m_state) {
    case State::Type:
        // A refused TYPE A still lets most servers list.
        startListing();
        break;
    case State::ChangeIn:
        if (!agreed) {
            end(CommandState::Failed);
            break;
        }
        m_state = State::Listing;
        push(std::make_unique<FtpTransferOperation>(m_session, TransferKind::Listing, QStringLiteral("LIST")));
        break;
    case State::ChangeBack:
        afterListing();
        break;
    case State::Links:
        // A link is a folder exactly when the server lets us change into it.
        if (agreed) {
            m_list->SetIsFolder(m_link, true);
            m_list->SetFileSize(m_link, QString());
        }
        nextLink();
        break;
    case State::Return:
        end(*outcome);
        break;
    case State::Listing:
        break;
    }
}

void FtpListOperation::startListing()
{
    m_session.Data().ClearListing();
    const QString& current = m_session.CurrentFolder();
    // Servers split LIST arguments at blanks, so such a folder is listed from inside.
    m_fromInside = m_key != current && m_key.contains(QLatin1Char(' '));
    if (m_fromInside) {
        m_state = State::ChangeIn;
        send(changeTo(m_key));
        return;
    }
    m_state = State::Listing;
    const QString command = m_key == current ? QStringLiteral("LIST") : QStringLiteral("LIST ") + mFTPMain::StripTrailingSlash(m_key);
    push(std::make_unique<FtpTransferOperation>(m_session, TransferKind::Listing, command));
}

void FtpListOperation::SubOperationDone(CommandState outcome)
{
    m_listed = outcome;
    // Listed from inside, the server goes back to the current folder however the LIST ended.
    if (m_fromInside)
        sendReturn(State::ChangeBack);
    else
        afterListing();
}

void FtpListOperation::afterListing()
{
    if (m_listed == CommandState::Succeeded)
        listed();
    else
        end(m_listed);
}

void FtpListOperation::listed()
{
    m_list = std::make_unique<cFTPList>();
    m_list->SetShowHidden(m_session.Params().ShowHidden);
    QByteArray text = m_session.Data().TakeListing();
    m_list->SetFTPFileList(text);
    m_list->SetFolder(m_key);
    m_state = State::Links;
    m_link = -1;
    nextLink();
}

void FtpListOperation::nextLink()
{
    const int count = m_list->FileNumb();
    while (++m_link < count) {
        // A status for each of a million entries would take longer than the listing.
        if (m_list->IsLink(m_link) || m_link % 1000 == 0)
            m_session.ReportStatus({FtpActivity::Processing, FtpDirection::Down, {}, m_link, count});
        if (m_list->IsLink(m_link)) {
            m_triedLinks = true;
            send(changeTo(m_list->Path(m_link)));
            return;
        }
    }
    // The listing is kept even when the way back fails.
    m_session.Cache().Store(m_key, std::move(m_list));
    if (m_triedLinks)
        sendReturn(State::Return);
    else
        end(CommandState::Succeeded);
}

void FtpListOperation::sendReturn(State state)
{
    m_state = state;
    send(changeTo(m_session.CurrentFolder()));
}

// The status line's "Getting List..." ends with the listing, however it ended.
void FtpListOperation::end(CommandState outcome)
{
    m_session.ReportStatus({});
    finish(outcome);
}

void FtpListOperation::Abandoned(CommandState outcome)
{
    Q_UNUSED(outcome)
    m_session.ReportStatus({});
}
