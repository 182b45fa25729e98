#include "ftp/FtpReplyWait.h"

#include "common/boxara/Boxara.h"
#include "ftp/engine/FtpSession.h"
#include "ftp/engine/FtpSettings.h"
#include "platform/core/DoEvents.h"

#include <cmath>

void FtpReplyWait::WaitForEnd(FtpSession& session)
{
    session.Host().DisableGoUp();
    int shown = 0;
    while (step(session, shown)) {
    }
}

// One turn of the wait; false once the command in flight has ended.
bool FtpReplyWait::step(FtpSession& session, int& shown)
{
    if (!session.IsPending())
        return false;
    platform::WaitForEvents(10);
    if (!session.IsPending())
        return false;
    if (!session.IsControlAlive()) {
        session.ConnectionLost();
        return false;
    }
    // Transfers too: a download that receives nothing for the waiting time asks as well.
    if (session.IdleSeconds() > ftpSettings().WaitTime && !askToWait(session))
        return false;
    const int seconds = int(std::lround(session.IdleSeconds()));
    if (seconds != shown) {
        session.Host().ShowStatus(QStringLiteral("%1: %2 seconds").arg(session.WaitingFor()).arg(seconds), 2);
        shown = seconds;
    }
    return true;
}

bool FtpReplyWait::askToWait(FtpSession& session)
{
    const QString text = QStringLiteral("Wait too long (%1 seconds) !\r\n"
                                        "If your FTP command does not work, switch passive mode !\r\n"
                                        "Do you want to wait the server response ?\r\n")
                             .arg(ftpSettings().WaitTime);
    const int answer = Boxara::instance().Show(text, QStringLiteral("Duopane"), QStringLiteral("&Yes"), QStringLiteral("&No"));
    if (answer == 0) {
        session.KeepWaiting();
        return true;
    }
    // "&No" or a closed box: left pending the command would keep the window busy for good.
    session.GiveUp();
    return false;
}
