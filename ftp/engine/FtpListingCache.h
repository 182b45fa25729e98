#pragma once

#include "ftp/engine/cFTPList.h"

#include <QString>

#include <map>
#include <memory>

// Every listing fetched, one cFTPList per folder key ("/" … "/"). The session's list operation
// fills it; refresh and disconnect empty it. Listings as the window shows them are kept apart
// from whole ones (hidden entries too) that work on whole folders needs while the window hides them.
class FtpListingCache {
public:
    cFTPList* Find(const QString& key) const;
    // A listing with the hidden entries: a whole one, or the shown one when it holds them.
    cFTPList* FindWhole(const QString& key) const;
    // Kept as shown when it lists what the window shows, as whole otherwise.
    void Store(const QString& key, std::unique_ptr<cFTPList> list, bool shown);
    void Drop(const QString& key);
    // A new connection: its server may take LIST options.
    void Clear();
    int Size() const { return int(m_lists.size()); }

    // The server refused "LIST -a" and listed with plain LIST: it is not asked again.
    bool ListOptionsRefused() const { return m_optionsRefused; }
    void SetListOptionsRefused() { m_optionsRefused = true; }

private:
    std::map<QString, std::unique_ptr<cFTPList>> m_lists;
    std::map<QString, std::unique_ptr<cFTPList>> m_whole;
    bool m_optionsRefused = false;
};
