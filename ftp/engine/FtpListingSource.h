#pragma once

#include "ftp/engine/FtpTypes.h"

#include <QString>

class cFTPList;

// What the remote folder tree needs of a connection: its folders, the listings it holds, and
// the two operations that move it (fetch a listing, change the current folder). Each operation
// returns at once; its end comes as the session's OperationEnded.
class FtpListingSource {
public:
    virtual ~FtpListingSource() = default;

    virtual bool IsConnected() const = 0;
    // Logged on: the start folder is known and listings may be fetched.
    virtual bool TreeReady() const = 0;
    // Folder keys, beginning and ending with "/".
    virtual const QString& CurrentFolder() const = 0;
    virtual const QString& StartFolder() const = 0;
    virtual const cFTPList* Listing(const QString& key) const = 0;
    virtual void DropListing(const QString& key) = 0;
    // Fetches a folder's listing unless it is held already (a missing final "/" is added).
    virtual FtpOperationId ListFolder(const QString& key) = 0;
    // CWD to a folder key; the current folder once the server agreed.
    virtual FtpOperationId ChangeFolder(const QString& key) = 0;
};
