/*
 * Adapts a listing made beforehand to ArcMemberReader, handing out its entries in order, each one
 * once, and then nullopt on every later call.
 */
#include "platform/archivers/kit/ArcMemberReader.h"

namespace arckit {
namespace {

class ListedMembers : public ArcMemberReader {
public:
    explicit ListedMembers(ArcListing entries) : m_entries(std::move(entries)) {}
    std::optional<ArcEntry> next() override
    {
        if (m_next >= m_entries.size())
            return std::nullopt;
        return m_entries[m_next++];
    }

private:
    ArcListing m_entries;
    qsizetype m_next = 0;
};

} // namespace

std::unique_ptr<ArcMemberReader> readerOfListing(ArcListing entries)
{
    return std::make_unique<ListedMembers>(std::move(entries));
}

} // namespace arckit
