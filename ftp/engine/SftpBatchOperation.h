#pragma once

#include "ftp/engine/SftpOperation.h"

#include <QString>
#include <QStringList>

#include <memory>

// Files one after the other, each a download or upload sub-operation. Items are "path?size"
// with the path relative to both folders ("/" between names). A file that fails is counted and
// the batch goes on; the batch ends with the first failure, or well.
class SftpBatchOperation : public SftpOperation {
public:
    SftpBatchOperation(SftpOperationHost& host, SftpOperation* parent, SftpDirection direction,
                       const QString& localFolder, const QString& remoteFolder, const QStringList& items,
                       bool resume);

    void Start() override;
    void Stop() override;
    void SubOperationEnded(SftpOperation& sub, const common::Status& status) override;
    // A relative path that stays inside its folder: no empty, "." or ".." part, not absolute.
    static bool IsInside(const QString& relative);

private:
    struct Item {
        QString path;
        qint64 size = 0;
    };
    void next();

    SftpDirection m_direction;
    QString m_localFolder;
    QString m_remoteFolder;
    std::vector<Item> m_items;
    bool m_resume;
    size_t m_index = 0;
    qint64 m_batchDone = 0;
    qint64 m_batchSize = 0;
    common::Status m_firstError;
    std::unique_ptr<SftpOperation> m_file;
    std::vector<std::unique_ptr<SftpOperation>> m_endedFiles;
};
