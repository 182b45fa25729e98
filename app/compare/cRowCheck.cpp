#include "app/compare/cRowCheck.h"

#include "platform/core/FileName.h"
#include "platform/core/FolderListing.h"

#include <optional>

#include <sys/stat.h>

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

// Whether path is a link that leads to the file at target, which is no link itself: the two are
// one file, and deleting target takes the data path shows. (Hard links are names of their own.)
bool linkTo(const QByteArray& path, const QByteArray& target)
{
    struct stat own, linked, led;
    return ::lstat(path.constData(), &own) == 0 && S_ISLNK(own.st_mode) && ::lstat(target.constData(), &linked) == 0
        && !S_ISLNK(linked.st_mode) && ::stat(path.constData(), &led) == 0 && led.st_dev == linked.st_dev
        && led.st_ino == linked.st_ino;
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

bool cRowCheck::CopyThere(const QString& ownFolder, const QString& folder, const CompareRecord& record, int tolerance)
{
    const std::optional<platform::FolderEntry> other = fileIn(folder, record.Name);
    return other && qAbs(record.Modified - other->modified) <= tolerance
        && !linkTo(platform::EncodeFileName(folder + other->name), platform::EncodeFileName(ownFolder + record.Name));
}
