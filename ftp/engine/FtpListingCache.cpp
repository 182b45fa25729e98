/*
 * Keeps fetched listings in two maps keyed by folder, each owning its cFTPList, plus one flag
 * saying the server refused LIST options.
 */
#include "ftp/engine/FtpListingCache.h"

cFTPList* FtpListingCache::Find(const QString& key) const
{
    const auto found = m_lists.find(key);
    // The pointer stays owned by the cache; Drop, Clear or a later Store for the same key destroys
    // the list.
    return found == m_lists.end() ? nullptr : found->second.get();
}

cFTPList* FtpListingCache::FindWhole(const QString& key) const
{
    if (const auto found = m_whole.find(key); found != m_whole.end())
        return found->second.get();
    cFTPList* shown = Find(key);
    return shown && shown->ShowsHidden() ? shown : nullptr;
}

void FtpListingCache::Store(const QString& key, std::unique_ptr<cFTPList> list, bool shown)
{
    (shown ? m_lists : m_whole)[key] = std::move(list);
}

void FtpListingCache::Drop(const QString& key)
{
    m_lists.erase(key);
    m_whole.erase(key);
}

void FtpListingCache::Clear()
{
    m_lists.clear();
    m_whole.clear();
    m_optionsRefused = false;
}
