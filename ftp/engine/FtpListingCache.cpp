#include "ftp/engine/FtpListingCache.h"

cFTPList* FtpListingCache::Find(const QString& key) const
{
    const auto found = m_lists.find(key);
    return found == m_lists.end() ? nullptr : found->second.get();
}

void FtpListingCache::Store(const QString& key, std::unique_ptr<cFTPList> list)
{
    m_lists[key] = std::move(list);
}

void FtpListingCache::Drop(const QString& key)
{
    m_lists.erase(key);
}

void FtpListingCache::Clear()
{
    m_lists.clear();
}
