#pragma once

#include "ftp/engine/cFTPList.h"

#include <QString>

#include <map>
#include <memory>

// Every listing fetched, one cFTPList per folder key ("/" … "/"). The session's list operation
// fills it; refresh and disconnect empty it.
class FtpListingCache {
public:
    cFTPList* Find(const QString& key) const;
    void Store(const QString& key, std::unique_ptr<cFTPList> list);
    void Drop(const QString& key);
    void Clear();
    int Size() const { return int(m_lists.size()); }

private:
    std::map<QString, std::unique_ptr<cFTPList>> m_lists;
};
