#pragma once

#include "ftp/engine/SftpAttributes.h"

#include "common/Result.h"

#include <QByteArray>

#include <functional>
#include <vector>

class SftpOperation;
class SftpOperationHost;

// Reads one remote folder for an operation (OPENDIR, READDIR until the end, CLOSE), handing the
// entries on as each answer brings them. "." and ".." are left out, and so is any name that
// could lead elsewhere (one holding "/" or a NUL): names come from the server and are untrusted.
class SftpFolderReader {
public:
    struct Entry {
        QByteArray name;
        SftpAttributes attributes;
    };
    using Batch = std::function<void(std::vector<Entry>& entries)>;
    using Done = std::function<void(const common::Status& status)>;

    SftpFolderReader(SftpOperationHost& host, SftpOperation& owner) : m_host(host), m_owner(owner) {}

    void Read(const QByteArray& path, Batch batch, Done done);
    static bool IsSafeName(const QByteArray& name);

private:
    void readNext();
    void end(const common::Status& status);

    SftpOperationHost& m_host;
    SftpOperation& m_owner;
    QByteArray m_handle;
    Batch m_batch;
    Done m_done;
};
