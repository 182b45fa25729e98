#pragma once

#include "ftp/engine/SftpFolderReader.h"
#include "ftp/engine/SftpOperation.h"

#include "ftp/engine/cFTPList.h"

#include <memory>

// Lists one folder into the listing cache, under its key ("/a/b/"), as the FTP window shows a
// listing: a link is shown as a link, and counts as a folder (its path the folder it resolves to)
// when what it points at is one. A link that leads nowhere or round in a circle stays a file.
class SftpListOperation : public SftpOperation {
public:
    SftpListOperation(SftpOperationHost& host, const QString& key);

    void Start() override;

private:
    void take(std::vector<SftpFolderReader::Entry>& entries);
    void resolveLink(const SftpFolderReader::Entry& entry);
    void add(const SftpFolderReader::Entry& entry, bool folder, const QByteArray& target);
    void endIfDone();

    QString m_key;
    QByteArray m_path;
    SftpFolderReader m_reader;
    std::unique_ptr<cFTPList> m_list;
    int m_linksPending = 0;
    bool m_read = false;
};
