#include "ftp/FtpReplyWait.h"

#include "ftp/engine/FtpRemoteSession.h"
#include "ftp/mFTPQuestions.h"

#include <cmath>

FtpReplyWait::FtpReplyWait(FtpRemoteSession& session, QObject* parent)
    : QObject(parent)
    , m_session(session)
{
    m_timer.setInterval(200);
    connect(&m_timer, &QTimer::timeout, this, &FtpReplyWait::tick);
    connect(&m_session, &FtpRemoteSession::OperationStarted, this, [this] {
        m_shown = 0;
        m_timer.start();
    });
    connect(&m_session, &FtpRemoteSession::OperationEnded, this, &FtpReplyWait::ended);
}

void FtpReplyWait::Then(FtpOperationId id, Done done)
{
    m_waiting[id] = std::move(done);
}

void FtpReplyWait::Forget()
{
    m_waiting.clear();
    m_timer.stop();
}

void FtpReplyWait::ended(FtpOperationId id, const common::Status& status)
{
    if (!m_session.IsPending()) {
        m_timer.stop();
        emit WaitStatus(QString());
    }
    const auto found = m_waiting.find(id);
    if (found == m_waiting.end())
        return;
    Done done = std::move(found->second);
    m_waiting.erase(found);
    // The window is still busy with the operation while it goes on from its end.
    ++m_following;
    if (done)
        done(status);
    --m_following;
}

void FtpReplyWait::tick()
{
    if (!m_session.IsPending()) {
        m_timer.stop();
        return;
    }
    // The user is answering the operation's own question: the server is not late.
    if (m_asking || m_session.AwaitsAnswer())
        return;
    if (!m_session.IsControlAlive()) {
        m_session.ConnectionLost();
        return;
    }
    // Transfers too: a download that receives nothing for the waiting time asks as well.
    if (m_session.IdleSeconds() > m_session.Params().WaitTime) {
        askToWait();
        return;
    }
    const int seconds = int(std::lround(m_session.IdleSeconds()));
    if (seconds != m_shown) {
        emit WaitStatus(QStringLiteral("%1: %2 seconds").arg(m_session.WaitingFor()).arg(seconds));
        m_shown = seconds;
    }
}

void FtpReplyWait::askToWait()
{
    const FtpOperationId waited = m_session.Running();
    m_asking = true;
    const bool waitOn = mFTPQuestions::WaitLonger(m_session.Params().WaitTime, m_session.Protocol());
    m_asking = false;
    // The answer may have come while the question was open, or another operation runs now.
    if (m_session.Running() != waited || !m_session.IsPending())
        return;
    if (waitOn)
        m_session.KeepWaiting();
    else
        m_session.GiveUp();
}
