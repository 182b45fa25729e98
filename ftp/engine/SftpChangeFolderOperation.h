#pragma once

#include "ftp/engine/SftpOperation.h"

// Makes a folder the current one: the server resolves the path (relative ones against its start
// folder, links and ".." away), and it must be a folder. The key ends with "/".
class SftpChangeFolderOperation : public SftpOperation {
public:
    SftpChangeFolderOperation(SftpOperationHost& host, const QString& path);

    void Start() override;
    const QString& Folder() const { return m_folder; }

private:
    void check(const QByteArray& resolved);

    QString m_path;
    QString m_folder;
};
