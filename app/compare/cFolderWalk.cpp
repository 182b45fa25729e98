#include "app/compare/cFolderWalk.h"

#include "platform/core/FolderListing.h"

#include <algorithm>
#include <iterator>

namespace {

// Entries read between two looks at the clock.
constexpr int CheckEvery = 64;

using Item = cFolderWalk::Item;

int foldedFolderCompare(const Item& a, const Item& b)
{
    return a.foldedFolder.compare(b.foldedFolder);
}

bool nameBefore(const Item& a, const Item& b)
{
    const int folded = a.foldedName.compare(b.foldedName);
    return folded ? folded < 0 : a.record.Name < b.record.Name;
}

bool keyBefore(const Item& a, const Item& b)
{
    if (const int folded = foldedFolderCompare(a, b))
        return folded < 0;
    if (const int folded = a.foldedName.compare(b.foldedName))
        return folded < 0;
    if (const int folder = a.record.RelFolder.compare(b.record.RelFolder))
        return folder < 0;
    return a.record.Name < b.record.Name;
}

} // namespace

cFolderWalk::cFolderWalk() = default;
cFolderWalk::~cFolderWalk() = default;

void cFolderWalk::Begin(const QString& root, const QString& pattern, bool recurse)
{
    Clear();
    m_root = root;
    m_pattern = pattern;
    m_recurse = recurse;
    m_pending = {root};
}

void cFolderWalk::Clear()
{
    m_pending.clear();
    m_reader.reset();
    m_folder.clear();
    m_subfolders.clear();
    m_items.clear();
    m_folderStarts.clear();
    m_failures.clear();
}

bool cFolderWalk::Step(const QDeadlineTimer& deadline)
{
    platform::FolderEntry entry;
    int sinceCheck = 0;
    while (!Done()) {
        if (!m_reader && !openNext())
            continue;
        if (m_reader->next(entry))
            take(entry);
        else
            closeFolder();
        if (++sinceCheck == CheckEvery) {
            sinceCheck = 0;
            if (deadline.hasExpired())
                break;
        }
    }
    return !Done();
}

// Each folder's files are together in the list: sorting them folder by folder compares names
// only, and far fewer of them, than one sort of the whole list would.
void cFolderWalk::SortItems()
{
    struct Run {
        qsizetype begin;
        qsizetype end;
    };
    QList<Run> runs;
    for (qsizetype n = 0; n < m_folderStarts.size(); ++n) {
        const qsizetype end = n + 1 < m_folderStarts.size() ? m_folderStarts[n + 1] : m_items.size();
        if (end > m_folderStarts[n])
            runs.append({m_folderStarts[n], end});
    }
    for (const Run& run : runs)
        std::sort(m_items.begin() + run.begin, m_items.begin() + run.end, nameBefore);
    std::sort(runs.begin(), runs.end(), [this](const Run& a, const Run& b) {
        const Item& x = m_items[a.begin];
        const Item& y = m_items[b.begin];
        const int folded = foldedFolderCompare(x, y);
        return folded ? folded < 0 : x.record.RelFolder < y.record.RelFolder;
    });
    QList<Item> sorted;
    sorted.reserve(m_items.size());
    qsizetype groupStart = 0;
    for (const Run& run : runs) {
        // Folders whose names differ only in case share one key group.
        const bool sameGroup = !sorted.isEmpty() && foldedFolderCompare(sorted.last(), m_items[run.begin]) == 0;
        const qsizetype middle = sorted.size();
        if (!sameGroup)
            groupStart = middle;
        std::move(m_items.begin() + run.begin, m_items.begin() + run.end, std::back_inserter(sorted));
        if (sameGroup)
            std::inplace_merge(sorted.begin() + groupStart, sorted.begin() + middle, sorted.end(), keyBefore);
    }
    m_items = std::move(sorted);
    m_folderStarts.clear();
}

QList<cFolderWalk::Failure> cFolderWalk::TakeFailures()
{
    return std::exchange(m_failures, {});
}

bool cFolderWalk::openNext()
{
    m_folder = m_pending.takeLast();
    m_relFolder = m_folder.mid(m_root.size());
    m_foldedFolder = m_relFolder.toCaseFolded();
    m_folderStarts.append(m_items.size());
    m_reader = std::make_unique<platform::FolderReader>(m_folder);
    if (m_reader->isOpen())
        return true;
    m_failures.append({m_folder, m_reader->error()});
    m_reader.reset();
    return false;
}

void cFolderWalk::closeFolder()
{
    if (m_reader->error())
        m_failures.append({m_folder, m_reader->error()});
    m_reader.reset();
    // Depth first as the folder search goes: a folder's own files, then its subfolders in the
    // order they were found.
    std::for_each(m_subfolders.crbegin(), m_subfolders.crend(),
                  [this](const QString& name) { m_pending.append(m_folder + name + u'/'); });
    m_subfolders.clear();
}

void cFolderWalk::take(const platform::FolderEntry& entry)
{
    if (entry.folder) {
        if (m_recurse && !entry.name.startsWith(u'.'))
            m_subfolders.append(entry.name);
        return;
    }
    if (entry.linkedFolder || !platform::MatchesPattern(entry.name, m_pattern))
        return;
    m_items.append(Item{CompareRecord{m_relFolder, entry.name, entry.modified, entry.size}, m_foldedFolder,
                        entry.name.toCaseFolded()});
}
