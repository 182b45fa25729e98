/*
 * Subscribes to a session's status, log, progress and batch signals and to the reply wait's
 * status. Each report is turned through mFTPTexts into the text a window would show and appended
 * to a public list. The optional onStatus and onLog callbacks let a test act as each line arrives.
 * cancel() queues the session's Cancel instead of calling it at once.
 */
#pragma once

#include "ftp/FtpReplyWait.h"
#include "ftp/engine/FtpSession.h"
#include "ftp/mFTPTexts.h"

#include <QList>
#include <QMetaObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

namespace duopane::test {

// Keeps what the engine reports, in the window's own texts, so tests can read the log, the
// status line and the progress as a window shows them.
class RecordingHost {
public:
    RecordingHost(FtpSession& session, FtpReplyWait& wait) : m_session(session)
    {
        // These connections have no context object, so they last as long as the session and the
        // wait do; the host has to stay alive while they can still emit.
        QObject::connect(&session, &FtpSession::StatusChanged, [this](const FtpStatus& status) {
            const QString text = mFTPTexts::Status(status);
            statuses.append(text);
            if (onStatus)
                onStatus(text);
        });
        QObject::connect(&session, &FtpSession::Logged, [this](const FtpLogEntry& entry) {
            const mFTPTexts::LogLine line = mFTPTexts::Log(entry);
            log.append({line.colour, line.text});
            if (onLog)
                onLog(line.text);
        });
        // Only the latest progress is kept; each report overwrites the one before.
        QObject::connect(&session, &FtpSession::ProgressChanged, [this](const FtpProgress& progress) { last = progress; });
        QObject::connect(&session, &FtpSession::BatchStarted,
                         [this](FtpDirection direction) { captions.append(mFTPTexts::BatchCaption(direction)); });
        QObject::connect(&wait, &FtpReplyWait::WaitStatus, [this](const QString& text) { waitStatus.append(text); });
    }

    // The user's Cancel, pressed once the engine's call that reported something has returned.
    void cancel()
    {
        canceled = true;
        // Queued, so Cancel runs from the event loop after the engine call that emitted the report
        // has returned, not from inside it.
        QMetaObject::invokeMethod(&m_session, [session = &m_session] { session->Cancel(); }, Qt::QueuedConnection);
    }

    QString logText() const
    {
        QString text;
        // Joins the texts with nothing between them, in the order they were logged.
        for (const auto& line : log)
            text += line.second;
        return text;
    }
    bool logged(FtpLogColour colour, const QString& piece) const
    {
        // Returns true on the first entry with exactly this colour whose text contains the piece.
        // An empty piece matches any entry of that colour.
        for (const auto& line : log) {
            if (line.first == colour && line.second.contains(piece))
                return true;
        }
        return false;
    }

    QStringList statuses;
    QStringList waitStatus;
    QStringList captions;
    QList<QPair<FtpLogColour, QString>> log;
    FtpProgress last;
    bool canceled = false;
    std::function<void(const QString&)> onStatus;
    std::function<void(const QString&)> onLog;

private:
    FtpSession& m_session;
};

} // namespace duopane::test
