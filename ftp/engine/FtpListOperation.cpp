#include "ftp/engine/FtpListOperation.h"

#include "ftp/engine/FtpCommandOperation.h"
#include "ftp/engine/FtpDataChannel.h"
#include "ftp/engine/FtpFeatures.h"
#include "ftp/engine/FtpListingCache.h"
#include "ftp/engine/FtpMlsdParser.h"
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

FtpListOperation::FtpListOperation(FtpOperationHost& session, const QString& key, Scope scope)
    : FtpOperation(session)
    , m_key(key)
    , m_hidden(scope == Scope::Whole || session.Params().ShowHidden)
    , m_shown(m_hidden == session.Params().ShowHidden)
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
        pushList(m_hidden);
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
    m_errorBefore = m_session.LastError();
    m_session.Data().ClearListing();
    const QString& current = m_session.CurrentFolder();
    // Servers split LIST arguments at blanks, so such a folder is listed from inside.
    m_fromInside = m_key != current && m_key.contains(QLatin1Char(' '));
    if (m_fromInside) {
        m_state = State::ChangeIn;
        send(changeTo(m_key));
        return;
    }
    pushList(m_hidden);
}

void FtpListOperation::pushList(bool withOptions)
{
    m_state = State::Listing;
    m_mlsd = m_session.Features().Mlsd() && !m_mlsdRefused;
    m_withOptions = withOptions && !m_mlsd && !m_session.Cache().ListOptionsRefused();
    // Whether the server refused this LIST shows in the error it leaves; an earlier one is back after.
    m_session.SetError({});
    m_session.Data().ClearListing();
    QString command = m_mlsd ? QStringLiteral("MLSD") : m_withOptions ? QStringLiteral("LIST -a") : QStringLiteral("LIST");
    if (!m_fromInside && m_key != m_session.CurrentFolder())
        command += QLatin1Char(' ') + mFTPMain::StripTrailingSlash(m_key);
    push(std::make_unique<FtpTransferOperation>(m_session, TransferKind::Listing, command));
}

bool FtpListOperation::optionRefused(CommandState outcome) const
{
    if (!m_withOptions)
        return false;
    // Servers that take "-a" for a name answer with an error, or list nothing: a folder's own
    // listing with the option holds "." at least.
    if (outcome == CommandState::Succeeded)
        return m_text.trimmed().isEmpty();
    return outcome == CommandState::Failed && refusedByServer();
}

bool FtpListOperation::refusedByServer() const
{
    const int code = m_session.LastError().code;
    return code >= 400 && code < 600;
}

bool FtpListOperation::mlsdRefused(CommandState outcome)
{
    if (!m_mlsd || outcome != CommandState::Failed)
        return false;
    const int code = m_session.LastError().code;
    if (code < 500 || code >= 600)
        return false;
    m_mlsdRefused = true;
    // Not understood, not built, not for this argument: the server does not do MLSD.
    if (code == 500 || code == 502 || code == 504)
        m_session.RefuseCommand(QStringLiteral("MLSD"));
    return true;
}

void FtpListOperation::SubOperationDone(CommandState outcome)
{
    if (outcome == CommandState::Succeeded)
        m_text = m_session.Data().TakeListing();
    if (mlsdRefused(outcome)) {
        pushList(m_hidden);
        return;
    }
    // LIST did what MLSD would not.
    if (m_mlsdRefused && outcome == CommandState::Succeeded)
        m_session.RefuseCommand(QStringLiteral("MLSD"));
    if (optionRefused(outcome)) {
        // Only a refusal says the server does not take the option; an empty folder does not.
        m_optionsRefused = outcome == CommandState::Failed;
        pushList(false);
        return;
    }
    // Plain LIST did what the option could not: the server is not asked with it again.
    if (m_optionsRefused && outcome == CommandState::Succeeded)
        m_session.Cache().SetListOptionsRefused();
    if (m_session.LastError().code == 0)
        m_session.SetError(m_errorBefore);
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
    m_list->SetShowHidden(m_hidden);
    if (m_mlsd)
        FtpMlsdParser::Parse(m_text, *m_list);
    else
        m_list->SetFTPFileList(m_text);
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
    m_session.Cache().Store(m_key, std::move(m_list), m_shown);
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
