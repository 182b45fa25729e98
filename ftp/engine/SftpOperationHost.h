#pragma once

#include "ftp/engine/SftpConnectionParams.h"
#include "ftp/engine/SftpTypes.h"

#include "common/Result.h"

#include <QString>

#include <memory>

class cFTPList;
class SftpChannel;
class SftpLocalFiles;
class SftpOperation;

// What an operation may ask of the session that runs it.
class SftpOperationHost {
public:
    virtual ~SftpOperationHost() = default;

    virtual SftpChannel& Channel() = 0;
    // Answers to the operation's requests still on their way are dropped.
    virtual void ForgetRequests(const SftpOperation& operation) = 0;
    virtual SftpLocalFiles& LocalFiles() = 0;
    // A folder's listing, kept under its key until dropped or disconnected.
    virtual void StoreListing(const QString& key, std::unique_ptr<cFTPList> list) = 0;
    virtual const SftpConnectionParams& Params() const = 0;
    // The largest READ and WRITE the server takes (its limits, else 32 KiB).
    virtual quint32 ReadLength() const = 0;
    virtual quint32 WriteLength() const = 0;
    virtual const QString& CurrentFolder() const = 0;
    virtual void SetCurrentFolder(const QString& folder) = 0;
    // A number for a local file, unique for the session's life.
    virtual quint64 NewTicket() = 0;
    // An operation the session started ended (sub-operations tell their parent instead).
    virtual void Finish(SftpOperation& operation, const common::Status& status) = 0;
    // A batch begins a file: its folders and name, and how far the batch came before it.
    virtual void BeginFile(const SftpProgress& start) = 0;
    // How far the file in flight came.
    virtual void ReportProgress(qint64 fileDone, qint64 fileSize) = 0;
};
