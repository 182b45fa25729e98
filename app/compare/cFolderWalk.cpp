#include "app/compare/cFolderWalk.h"

#include "platform/core/FolderListing.h"

#include <algorithm>
#include <iterator>

namespace {

// Entries read between two looks at the clock.
constexpr int CheckEvery = 64;

using Item = cFolderWalk::Item;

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
    m_runs.clear();
    m_folderNames.clear();
    m_failures.clear();
}

bool cFolderWalk::Step(const QDeadlineTimer& deadline)
{
    platform::FolderEntry entry;
    int sinceCheck = 0;
    while (!Done()) {
        common::Status read;
        if (!m_reader)
            read = openNext();
        else if (m_reader->next(entry))
            take(entry);
        else
            read = closeFolder();
        if (!read)
            m_failures.append(read.error());
        if (++sinceCheck == CheckEvery) {
            sinceCheck = 0;
            if (deadline.hasExpired())
                break;
        }
    }
    return !Done();
}

QList<common::Error> cFolderWalk::TakeFailures()
{
    return std::exchange(m_failures, {});
}

qsizetype cFolderWalk::Count() const
{
    qsizetype count = 0;
    for (const Run& run : m_runs)
        count += run.end - run.begin;
    return count;
}

common::Status cFolderWalk::openNext()
{
    m_folder = m_pending.takeLast();
    m_reader = std::make_unique<platform::FolderReader>(m_folder);
    if (!m_reader->isOpen()) {
        const int error = m_reader->error();
        m_reader.reset();
        return common::Error{error, m_folder};
    }
    const QString relFolder = m_folder.mid(m_root.size());
    m_runs.append({relFolder.toCaseFolded(), m_items.size(), m_items.size()});
    m_folderNames.append(relFolder);
    return {};
}

// A read that failed midway still leaves what was read before it.
common::Status cFolderWalk::closeFolder()
{
    const int error = m_reader->error();
    m_reader.reset();
    m_runs.last().end = m_items.size();
    if (m_runs.last().begin == m_runs.last().end)
        m_runs.removeLast();
    // Depth first as the folder search goes: a folder's own files, then its subfolders in the
    // order they were found.
    std::for_each(m_subfolders.crbegin(), m_subfolders.crend(),
                  [this](const QString& name) { m_pending.append(m_folder + name + u'/'); });
    m_subfolders.clear();
    if (error)
        return common::Error{error, m_folder};
    return {};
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
    m_items.append(Item{entry.name, entry.name.toCaseFolded(), entry.modified, entry.size, int(m_folderNames.size() - 1)});
}

// Sorting folder by folder compares names only, and far fewer of them, than one sort of the whole
// tree would.
void cFolderWalk::SortItems()
{
    const auto nameBefore = [](const Item& a, const Item& b) {
        const int folded = CompareUnits(a.foldedName, b.foldedName);
        return folded ? folded < 0 : CompareUnits(a.name, b.name) < 0;
    };
    for (const Run& run : m_runs)
        std::sort(m_items.begin() + run.begin, m_items.begin() + run.end, nameBefore);
    std::sort(m_runs.begin(), m_runs.end(), [this](const Run& a, const Run& b) {
        const int folded = a.foldedFolder.compare(b.foldedFolder);
        return folded ? folded < 0 : FolderName(m_items[a.begin].folder) < FolderName(m_items[b.begin].folder);
    });
    for (qsizetype first = 0; first < m_runs.size(); ++first) {
        qsizetype last = first;
        while (last + 1 < m_runs.size() && m_runs[last + 1].foldedFolder == m_runs[first].foldedFolder)
            ++last;
        if (last > first)
            joinRuns(first, last);
    }
}

// Folders whose names differ only in case (a case-sensitive file system) share one comparison
// key: their files go into one run, in key order, at the end of the items.
void cFolderWalk::joinRuns(qsizetype first, qsizetype last)
{
    QList<Item> joined;
    for (qsizetype n = first; n <= last; ++n)
        std::copy(m_items.begin() + m_runs[n].begin, m_items.begin() + m_runs[n].end, std::back_inserter(joined));
    std::stable_sort(joined.begin(), joined.end(), [this](const Item& a, const Item& b) {
        if (const int folded = a.foldedName.compare(b.foldedName))
            return folded < 0;
        if (const int folder = FolderName(a.folder).compare(FolderName(b.folder)))
            return folder < 0;
        return a.name < b.name;
    });
    Run run{m_runs[first].foldedFolder, m_items.size(), m_items.size() + joined.size()};
    m_items.append(joined);
    m_runs.remove(first, last - first + 1);
    m_runs.insert(first, run);
}
