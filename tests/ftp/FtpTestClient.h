/*
 * Runs an FtpSession step by step for tests. Each wrapper starts one operation, then finish() runs
 * the event loop until OperationEnded has put that operation's id into ended, and returns whether
 * its status was ok. FtpReplyWait and RecordingHost are both built on the session, so the session
 * has to exist before them. The rename and restart questions the session raises mid-operation are
 * answered through mFTPQuestions. The folder-name and delete questions are asked before the
 * operation is started.
 */
#pragma once

#include "ftp/FtpReplyWait.h"
#include "ftp/engine/FtpSession.h"
#include "ftp/mFTPQuestions.h"
#include "tests/ftp/RecordingHost.h"
#include "tests/support/WaitUntil.h"

#include <QHash>
#include <QString>

namespace duopane::test {

// An engine connected to a loopback server the way the FTP window connects it: the window's
// wait and questions, and each operation followed to its end with the event loop running.
struct FtpTestClient {
    // Declared first on purpose: members are built in declaration order, and wait and host take
    // the session in their initializers.
    FtpSession session;
    FtpReplyWait wait{session};
    RecordingHost host{session, wait};
    // Filled in by the constructor. A test may overwrite it before logOn(), as the site-file test
    // does, and every operation started later uses it.
    FtpConnectionParams params;
    // The final status of each operation, keyed by its id. If an id ends twice, insert keeps only
    // the last status.
    QHash<FtpOperationId, common::Status> ended;

    FtpTestClient(quint16 port, bool passive = true, const QString& user = QStringLiteral("tester"),
                  const QString& password = QStringLiteral("secret"))
    {
        params.Host = QStringLiteral("127.0.0.1");
        params.RemotePort = port;
        params.UserName = user;
        params.Password = password;
        params.PassiveMode = passive;
        params.WaitTime = 30;
        // finish() only polls this hash, so this connection has to exist before any operation is
        // started.
        QObject::connect(&session, &FtpSession::OperationEnded,
                         [this](FtpOperationId id, const common::Status& status) { ended.insert(id, status); });
        // As the window does: the question once the engine returned, the answer as a command.
        QObject::connect(&session, &FtpSession::NewNameNeeded, [this](FtpOperationId, const QString& oldName) {
            // Deferred with a queued call, so the answer reaches the session after it has returned
            // from emitting the signal, not inside the emit.
            QMetaObject::invokeMethod(&session, [this, oldName] {
                // The new name is built from the old name and the listing of the session's current
                // folder at the time the queued call runs.
                session.AnswerNewName(mFTPQuestions::NewName(oldName, session.Listing(session.CurrentFolder())));
            }, Qt::QueuedConnection);
        });
        QObject::connect(&session, &FtpSession::FullTransferNeeded, [this](FtpOperationId, FtpDirection direction, const QString& name) {
            QMetaObject::invokeMethod(&session, [this, direction, name] {
                // The direction is reduced to whether this is a download before it is passed to
                // the restart-or-overwrite question.
                session.AnswerFullTransfer(mFTPQuestions::TransferFromStart(direction == FtpDirection::Down, name));
            }, Qt::QueuedConnection);
        });
    }

    // Runs the event loop until the operation ended; whether it succeeded.
    bool finish(FtpOperationId id)
    {
        // Returns false if waitUntil gives up at its 600000 limit before any end is recorded for
        // this id.
        if (!waitUntil([&] { return ended.contains(id); }, 600000))
            return false;
        // An operation that ended with a non-ok status, including a cancelled one, also yields
        // false.
        return ended.value(id).ok();
    }

    bool logOn() { return finish(session.LogOn(params)); }
    bool changeFolder(const QString& folder) { return finish(session.ChangeFolder(folder)); }
    bool keepAlive() { return finish(session.SendKeepAlive()); }
    bool downloadBatch(const QString& folder, const QStringList& batch) { return finish(session.DownloadBatch(folder, batch)); }
    bool uploadBatch(const QString& folder, const QStringList& batch) { return finish(session.UploadBatch(folder, batch)); }
    bool downloadTransferList(const QString& folder, const QStringList& lines)
    {
        return finish(session.DownloadTransferList(folder, lines));
    }
    bool uploadLocalPaths(const QStringList& paths) { return finish(session.UploadLocalPaths(paths)); }
    // The window's commands: their questions first, then the operation.
    bool makeFolder()
    {
        const QString name = mFTPQuestions::NewFolderName();
        // An empty name means the question was dismissed; no operation is started and the result
        // is false.
        return !name.isEmpty() && finish(session.MakeFolder(name));
    }
    bool renameItem(const QString& name) { return finish(session.RenameItem(name)); }
    bool deleteItems(const QList<int>& selected)
    {
        // Short-circuits: if the confirmation is refused, DeleteItems is never called, so nothing
        // reaches the server.
        return mFTPQuestions::ConfirmDelete(int(selected.size())) && finish(session.DeleteItems(selected));
    }
    const cFTPList* list(QString folder)
    {
        if (!finish(session.ListFolder(folder)))
            return nullptr;
        // Listings are looked up with a trailing slash, so "/pub" is turned into "/pub/" before
        // the lookup; the path passed to ListFolder keeps its original form.
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        return session.Listing(folder);
    }
    int indexOf(const cFTPList& list, const QString& name) const
    {
        // Linear search by exact name. Returns -1 when the name is absent, which callers assert
        // against with ASSERT_GE(…, 0).
        for (int i = 0; i < list.FileNumb(); ++i) {
            if (list.FileName(i) == name)
                return i;
        }
        return -1;
    }
};

} // namespace duopane::test
