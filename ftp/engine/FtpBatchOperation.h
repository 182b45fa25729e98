#pragma once

#include "ftp/engine/FtpOperation.h"
#include "ftp/engine/mFTPMain.h"

#include <QList>
#include <QStringList>

// A batch of files moved one after the other: TYPE I, then each file as a sub-operation, its
// outcome logged. A file that fails does not stop the batch; the user's Cancel does. A download
// batch succeeds when every file was tried, an upload batch when at least one file arrived.
class FtpBatchOperation : public FtpOperation {
public:
    // batch: "path?size" items relative to the local folder and to the server's current folder.
    // resume: each file goes on where an earlier transfer of it stopped.
    FtpBatchOperation(FtpOperationHost& session, FtpDirection direction, const QString& localFolder, const QStringList& batch,
                      bool resume = false);

    void Start() override;
    void Reply(const FtpReply& reply) override;
    void SubOperationDone(CommandState outcome) override;
    void Abandoned(CommandState outcome) override;

private:
    enum class State { Type, Files, Done };

    void next();
    void end();
    void log(FtpLogKind kind, const QString& name = {});

    FtpDirection m_direction;
    QString m_localFolder;
    QList<mFTPMain::BatchItem> m_items;
    int m_count;
    int m_index = -1;
    int m_transferred = 0;
    State m_state = State::Type;
    bool m_resume;
};
