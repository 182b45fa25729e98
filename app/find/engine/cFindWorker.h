#pragma once

#include "app/find/engine/FindResult.h"
#include "app/find/engine/cFolderQueue.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QSet>

#include <memory>
#include <optional>
#include <vector>

#include <sys/stat.h>

class cFindJob;
class cMountMap;
class cTextScanner;
class cVisitedFolders;

// One thread of a search: takes folders from the queue, reads each with getdents64, matches the
// names before anything else is asked of an entry, reads the contents of what matched, and hands
// what it found over in batches.
class cFindWorker {
public:
    struct Shared {
        std::shared_ptr<cFindJob> job;
        std::shared_ptr<cFolderQueue> queue;
        std::shared_ptr<const cMountMap> mounts;
        std::shared_ptr<cVisitedFolders> visited;
        // The folders the search starts in, each ending in "/": one inside another is walked from
        // its own start only (its depth, its hidden name), not a second time from the outer one.
        std::shared_ptr<const QSet<QByteArray>> roots;
    };

    cFindWorker(Shared shared, int lane);
    ~cFindWorker();

    // Until every folder is done or the search is stopped.
    void Run();

private:
    struct Folder;

    void searchFolder(cFolderQueue::Task& task);
    bool admit(int fd, cFolderQueue::Task& task);
    void entry(Folder& folder, const char* name, unsigned char type);
    void descend(const Folder& folder, const char* name, std::size_t length, const struct stat* target);
    void found(Folder& folder, const char* name, const struct stat& st);
    // The text search of a file the walk saw as seen.
    std::optional<FindResult> scanFile(int folderFd, const char* name, const QByteArray& path, const struct stat& seen);
    void searchArchive(const Folder& folder, const char* name);
    void flush(bool always);

    Shared m_shared;
    cFindJob& m_job;
    int m_lane;
    std::vector<char> m_entries;
    std::unique_ptr<cTextScanner> m_scanner;
    FindResults m_batch;
    QElapsedTimer m_sinceFlush;
};
