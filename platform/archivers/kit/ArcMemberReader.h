#pragma once

#include "platform/archivers/kit/ArcEntry.h"

#include <memory>
#include <optional>

namespace arckit {

// An archive's members handed out one at a time, so that the caller of FindNext can let
// events run between them instead of waiting for a whole compressed stream to be read.
class ArcMemberReader {
public:
    virtual ~ArcMemberReader() = default;
    // The next member; nullopt at the end.
    virtual std::optional<ArcEntry> next() = 0;
};

// A reader over a listing made beforehand, for formats that read their directory in one go.
std::unique_ptr<ArcMemberReader> readerOfListing(ArcListing entries);

} // namespace arckit
