#include "ftp/engine/FtpListingCache.h"

#include "ftp/engine/FtpEngineHost.h"
#include "ftp/engine/FtpListingSource.h"

FtpListingCache::FtpListingCache(FtpListingSource& source, FtpEngineHost& host)
    : m_source(source)
    , m_host(host)
{
}

bool FtpListingCache::ListFolder(QString& key)
{
    if (!m_source.TreeReady())
        return true;
    m_host.ShowStatus(QStringLiteral("Getting List of Files and Folders. Wait a Second..."), 1);
    if (!key.endsWith(QLatin1Char('/')))
        key += QLatin1Char('/');
    if (m_lists.count(key))
        return true;
    const bool result = m_source.FetchListing(key);
    m_host.ShowStatus(QStringLiteral("Done"), 1);
    return result;
}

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
