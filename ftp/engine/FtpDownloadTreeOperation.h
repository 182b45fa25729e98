#pragma once

#include "ftp/engine/FtpOperation.h"

#include <QSet>
#include <QStringList>

// Downloads what a transfer-list file names into a local folder: every folder below the
// current one is listed (a sub-operation unless its listing is cached) and made locally, its
// files joining the batch; then the batch runs as a sub-operation.
class FtpDownloadTreeOperation : public FtpOperation {
public:
    // lines: folders as full remote paths ending with "/", files as "name?size".
    // resume: files already here in part go on where they stopped.
    FtpDownloadTreeOperation(FtpOperationHost& session, const QString& targetFolder, const QStringList& lines,
                             bool resume = false);

    void Start() override;
    void Reply(const FtpReply& reply) override { Q_UNUSED(reply) }
    void SubOperationDone(CommandState outcome) override;

private:
    enum class State { Walking, Batch };

    void nextFolder();
    void takeListing(const QString& folder, const QString& relative);

    QString m_localBase;
    QString m_current;
    QStringList m_queue;
    QStringList m_files;
    QSet<QString> m_visited;
    QString m_listing;
    State m_state = State::Walking;
    bool m_resume;
};
