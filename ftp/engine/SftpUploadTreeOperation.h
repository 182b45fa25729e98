#pragma once

#include "ftp/engine/SftpOperation.h"

#include <QMetaObject>
#include <QStringList>

#include <memory>

// Uploads local files and folders, all in the folder of the first, into the current remote
// folder: the local folders are walked on the local-files thread, made on the server (one that
// is there already is fine), and the files go as one batch.
class SftpUploadTreeOperation : public SftpOperation {
public:
    SftpUploadTreeOperation(SftpOperationHost& host, const QStringList& paths, bool resume);
    ~SftpUploadTreeOperation() override;

    void Start() override;
    void Stop() override;
    void SubOperationEnded(SftpOperation& sub, const common::Status& status) override;

private:
    void walked(const QStringList& files, const QStringList& folders);
    void makeNextFolder();

    QStringList m_paths;
    QString m_base;
    QString m_remote;
    bool m_resume;
    quint64 m_ticket = 0;
    QStringList m_files;
    QStringList m_folders;
    QMetaObject::Connection m_walked;
    std::unique_ptr<SftpOperation> m_batch;
};
