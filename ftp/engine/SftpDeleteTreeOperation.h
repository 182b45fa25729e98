#pragma once

#include "ftp/engine/SftpFolderReader.h"
#include "ftp/engine/SftpOperation.h"

#include <QByteArray>
#include <QList>

#include <deque>
#include <vector>

// Deletes entries of a folder, folders with everything in them. Links are removed themselves,
// never followed, so a link to a folder or a circle of links deletes only the link. The folders
// are read first (files removed on the way, many requests at once), then emptied folders are
// removed deepest first.
class SftpDeleteTreeOperation : public SftpOperation {
public:
    struct Target {
        QByteArray path;
        bool folder = false;
    };

    SftpDeleteTreeOperation(SftpOperationHost& host, QList<Target> targets);

    void Start() override;

private:
    void readNextFolder();
    void removeFile(const QByteArray& path);
    void removeFolders();
    void fail(const common::Error& error);

    QList<Target> m_targets;
    SftpFolderReader m_reader;
    std::deque<QByteArray> m_toRead;
    std::vector<QByteArray> m_folders;
    int m_removesPending = 0;
    bool m_walked = false;
};
