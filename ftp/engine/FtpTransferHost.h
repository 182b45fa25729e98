#pragma once

#include "ftp/engine/FtpTypes.h"

#include <QString>
#include <QStringList>

// The transfers a window starts on a connection. Batch lists hold "path?size" items relative to
// the local folder (and to the server's current folder). Each call returns at once; the end
// comes as the session's OperationEnded, and Cancel ends the transfer in flight at once.
// With resume, a file whose other copy is shorter goes on from where that copy ends instead of
// replacing it; a copy as long is left as it is, a longer one is replaced.
class FtpTransferHost {
public:
    virtual ~FtpTransferHost() = default;

    virtual FtpOperationId DownloadBatch(const QString& localFolder, const QStringList& batch, bool resume = false) = 0;
    virtual FtpOperationId UploadBatch(const QString& localFolder, const QStringList& batch, bool resume = false) = 0;
    // The lines of a transfer-list file: folders by full remote path (downloaded with all they
    // hold), files as "name?size" of the current folder.
    virtual FtpOperationId DownloadTransferList(const QString& targetFolder, const QStringList& lines, bool resume = false) = 0;
    // Local files and folders, all in the folder of the first, uploaded into the current folder.
    virtual FtpOperationId UploadLocalPaths(const QStringList& paths, bool resume = false) = 0;
    virtual void Cancel() = 0;
};
