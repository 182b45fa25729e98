#pragma once

#include "ftp/engine/cFTPList.h"

#include <QString>

#include <map>
#include <memory>

class FtpEngineHost;
class FtpListingSource;

// Every listing fetched, one cFTPList per folder key ("/" … "/"). What it does not hold it asks
// its source for.
class FtpListingCache {
public:
    FtpListingCache(FtpListingSource& source, FtpEngineHost& host);

    // Lists a folder unless its listing is cached; a missing final "/" is added to the key.
    bool ListFolder(QString& key);
    cFTPList* Find(const QString& key) const;
    void Store(const QString& key, std::unique_ptr<cFTPList> list);
    void Drop(const QString& key);
    void Clear();
    int Size() const { return int(m_lists.size()); }

private:
    FtpListingSource& m_source;
    FtpEngineHost& m_host;
    std::map<QString, std::unique_ptr<cFTPList>> m_lists;
};
