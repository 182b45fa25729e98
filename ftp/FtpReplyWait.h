#pragma once

#include "ftp/engine/FtpTypes.h"

#include "common/Result.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <map>

class FtpRemoteSession;

// Where the FTP window waits for its operations, without holding up its thread: each operation
// it starts is given what to do once it ended, and that runs when the session signals the end.
// While one runs, the seconds without an answer are shown, and after the connection's waiting
// time the user is asked whether to wait on (a closed question means "No").
class FtpReplyWait : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const common::Status&)>;

    explicit FtpReplyWait(FtpRemoteSession& session, QObject* parent = nullptr);

    // Runs done once that operation ended.
    void Then(FtpOperationId id, Done done);
    // Some operation the window started has not ended yet, or what follows its end still runs.
    bool Waiting() const { return !m_waiting.empty() || m_following > 0; }
    // The window closes: nothing it waited for runs any more.
    void Forget();

signals:
    // Panel 2 of the status bar: the verb and the seconds without an answer, empty once it ended.
    void WaitStatus(const QString& text);

private:
    void ended(FtpOperationId id, const common::Status& status);
    void tick();
    void askToWait();

    FtpRemoteSession& m_session;
    QTimer m_timer;
    std::map<FtpOperationId, Done> m_waiting;
    int m_following = 0;
    int m_shown = 0;
    bool m_asking = false;
};
