#pragma once

#include "platform/core/FolderListing.h"

#include <QList>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>

namespace platform {

// Reads a folder whose entries are looked at by a server (a network share, a FUSE file system):
// there each look waits for an answer, and a few dozen looks made side by side wait together
// instead of one after another. The names come from one thread reading the listing; a small fixed
// set of threads looks at them as they come, each entry once; what they found is handed on in
// batches from the calling thread. Local folders gain nothing from it: their looks do not wait.
class ParallelFolderReader {
public:
    using Deliver = std::function<void(QList<FolderEntry>&& entries)>;

    // Threads looking at entries side by side; a folder of a few entries starts fewer.
    static constexpr int DefaultThreads = 16;

    explicit ParallelFolderReader(const QString& folder, int threads = DefaultThreads);

    // The first batch goes as soon as it is that large, so the first rows show at once; later ones
    // when they are batchSize large or interval has passed since the last, whichever comes first.
    void setBatches(int firstBatch, int batchSize, std::chrono::milliseconds interval);

    // Reads the whole folder on the calling thread and the lookers it starts, which have all ended
    // when it returns; stop makes it return after the looks under way. Every batch is delivered
    // from the calling thread. False when the folder could not be opened or listed to its end
    // (error() tells why).
    bool run(const std::atomic_bool& stop, const Deliver& deliver);
    int error() const { return m_error; }

private:
    struct Shared;
    void look(Shared& shared, const std::atomic_bool& stop) const;
    void handOn(Shared& shared, const Deliver& deliver, bool all);

    QString m_folder;
    int m_threads;
    int m_firstBatch = 256;
    int m_batchSize = 8192;
    std::chrono::milliseconds m_interval{100};
    int m_error = 0;
};

} // namespace platform
