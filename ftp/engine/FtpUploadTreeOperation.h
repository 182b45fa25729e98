#pragma once

#include "ftp/engine/FtpOperation.h"

#include <QStringList>

// Uploads local files and folders into the server's current folder: the folders are walked
// (links and names beginning with "." are not followed), each made on the server by MKD (its
// outcome is not looked at), then the files go as one batch, a sub-operation. Every path must
// lie in the folder of the first; others are refused.
class FtpUploadTreeOperation : public FtpOperation {
public:
    // resume: files the server has in part go on where they stopped.
    FtpUploadTreeOperation(FtpOperationHost& session, const QStringList& paths, bool resume = false);

    void Start() override;
    void Reply(const FtpReply& reply) override;
    void SubOperationDone(CommandState outcome) override { finish(outcome); }

private:
    // The files and folders below the paths; false when there is no base folder.
    bool walk();
    void nextFolder();

    QStringList m_paths;
    QString m_base;
    QStringList m_folders;   // relative, to make on the server in this order
    QStringList m_files;
    bool m_resume;
};
