#pragma once

#include "ftp/engine/SftpFolderReader.h"
#include "ftp/engine/SftpOperation.h"

#include <QMetaObject>
#include <QStringList>

#include <deque>
#include <memory>

// Downloads the lines of a transfer list into a local folder: folders (full remote paths, ending
// with "/") with everything in them, and files of the current folder ("name?size"). The folders
// are read first and made locally, then the files go as one batch. Links met inside a folder are
// left out, so a circle of links cannot make the walk endless.
class SftpDownloadTreeOperation : public SftpOperation {
public:
    SftpDownloadTreeOperation(SftpOperationHost& host, const QString& localFolder, const QStringList& lines,
                              bool resume);
    ~SftpDownloadTreeOperation() override;

    void Start() override;
    void Stop() override;
    void SubOperationEnded(SftpOperation& sub, const common::Status& status) override;

private:
    void readNextFolder();
    void makeNextFolder();
    QString relative(const QString& remote) const;

    QString m_localFolder;
    QString m_base;
    bool m_resume;
    std::deque<QString> m_toRead;
    QStringList m_localFolders;
    QStringList m_files;
    SftpFolderReader m_reader;
    quint64 m_ticket = 0;
    QMetaObject::Connection m_made, m_failed;
    std::unique_ptr<SftpOperation> m_batch;
};
