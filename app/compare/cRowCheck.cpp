#include "app/compare/cRowCheck.h"

#include "platform/core/FolderListing.h"

#include <optional>

namespace {

// The file of that name in folder; when there is none, the only file whose name differs from it
// just in case (as the comparison pairs them).
std::optional<platform::FolderEntry> fileIn(const QString& folder, const QString& name)
{
    const auto isFile = [](const platform::FolderEntry& entry) { return !entry.folder && !entry.linkedFolder; };
    if (const std::optional<platform::FolderEntry> exact = platform::ReadFolderEntry(folder, name))
        return isFile(*exact) ? exact : std::nullopt;
    std::optional<platform::FolderEntry> found;
    int matches = 0;
    const QString folded = name.toCaseFolded();
    platform::ListFolder(folder, [&](const platform::FolderEntry& entry) {
        if (entry.name.toCaseFolded() == folded && ++matches == 1)
            found = entry;
    });
    return matches == 1 && isFile(*found) ? found : std::nullopt;
}

} // namespace

bool cRowCheck::Unchanged(const QString& folder, const CompareRecord& record)
{
    const std::optional<platform::FolderEntry> entry = platform::ReadFolderEntry(folder, record.Name);
    return entry && !entry->folder && !entry->linkedFolder && entry->size == record.Size && entry->modified == record.Modified;
}

bool cRowCheck::OlderThere(const QString& folder, const CompareRecord& record, int tolerance)
{
    const std::optional<platform::FolderEntry> other = fileIn(folder, record.Name);
    return !other || record.Modified - other->modified > tolerance;
}

bool cRowCheck::CopyThere(const QString& folder, const CompareRecord& record, int tolerance)
{
    const std::optional<platform::FolderEntry> other = fileIn(folder, record.Name);
    return other && qAbs(record.Modified - other->modified) <= tolerance;
}
