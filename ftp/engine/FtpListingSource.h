#pragma once

#include <QString>

// Where the listing cache gets what it does not hold: the session fetches a folder's listing
// and stores it in the cache.
class FtpListingSource {
public:
    virtual ~FtpListingSource() = default;
    // Listings are fetched once logged on.
    virtual bool TreeReady() const = 0;
    // Fetches the listing of a folder key into the cache; false when it failed.
    virtual bool FetchListing(const QString& key) = 0;
};
