#include "platform/core/ParallelFolderReader.h"

#include "platform/core/FileName.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {
// Names go to the lookers, and are taken by them, a few at a time: fewer lock rounds, and the last
// names of a folder are still shared out among all of them.
constexpr int NamesPerHandOut = 32;
constexpr int NamesPerTake = 8;
// How often a looker waiting for names, and the reader waiting for looks, check for a stop.
constexpr auto StopCheck = std::chrono::milliseconds(50);
} // namespace

struct ParallelFolderReader::Shared {
    int folderFd = -1;
    std::mutex lock;
    std::condition_variable namesCame;
    std::condition_variable looked;
    std::vector<QByteArray> names;   // waiting to be looked at
    size_t nextName = 0;
    bool listed = false;             // no more names will come
    QList<FolderEntry> found;        // looked at, not handed on yet
    int lookersEnded = 0;
    qsizetype handedOn = 0;
    std::chrono::steady_clock::time_point lastHandOn = std::chrono::steady_clock::now();
};

ParallelFolderReader::ParallelFolderReader(const QString& folder, int threads)
    : m_folder(folder), m_threads(std::max(1, threads))
{
}

void ParallelFolderReader::setBatches(int firstBatch, int batchSize, std::chrono::milliseconds interval)
{
    m_firstBatch = std::max(1, firstBatch);
    m_batchSize = std::max(1, batchSize);
    m_interval = interval;
}

bool ParallelFolderReader::run(const std::atomic_bool& stop, const Deliver& deliver)
{
    DIR* dir = ::opendir(EncodeFileName(m_folder).constData());
    if (!dir) {
        m_error = errno;
        return false;
    }
    Shared shared;
    shared.folderFd = ::dirfd(dir);
    std::vector<std::thread> lookers;
    std::vector<QByteArray> pending;
    size_t handedOut = 0;
    // A looker for every few names handed out, up to the limit: a folder of a few entries starts one.
    const auto handOutNames = [&] {
        {
            const std::lock_guard<std::mutex> guard(shared.lock);
            shared.names.insert(shared.names.end(), std::make_move_iterator(pending.begin()),
                                std::make_move_iterator(pending.end()));
        }
        handedOut += pending.size();
        pending.clear();
        shared.namesCame.notify_all();
        while (int(lookers.size()) < m_threads && lookers.size() * NamesPerTake < handedOut)
            lookers.emplace_back([this, &shared, &stop] { look(shared, stop); });
    };
    while (!stop.load()) {
        errno = 0;
        const dirent* item = ::readdir(dir);
        if (!item) {
            m_error = errno;
            break;
        }
        const char* name = item->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        pending.emplace_back(name);
        if (pending.size() >= size_t(NamesPerHandOut))
            handOutNames();
        handOn(shared, deliver, false);
    }
    if (!pending.empty())
        handOutNames();
    {
        const std::lock_guard<std::mutex> guard(shared.lock);
        shared.listed = true;
    }
    shared.namesCame.notify_all();
    while (!stop.load()) {
        {
            std::unique_lock<std::mutex> guard(shared.lock);
            const qsizetype wanted = shared.handedOn == 0 ? m_firstBatch : m_batchSize;
            shared.looked.wait_for(guard, std::min<std::chrono::milliseconds>(m_interval, StopCheck), [&] {
                return shared.found.size() >= wanted || shared.lookersEnded == int(lookers.size());
            });
            if (shared.lookersEnded == int(lookers.size()))
                break;
        }
        handOn(shared, deliver, false);
    }
    for (std::thread& looker : lookers)
        looker.join();
    if (!stop.load())
        handOn(shared, deliver, true);
    ::closedir(dir);
    return true;
}

// One of the lookers: takes a few names at a time until none are left, or the run is stopped.
void ParallelFolderReader::look(Shared& shared, const std::atomic_bool& stop) const
{
    std::vector<QByteArray> mine;
    QList<FolderEntry> seen;
    for (;;) {
        mine.clear();
        {
            std::unique_lock<std::mutex> guard(shared.lock);
            while (shared.nextName == shared.names.size() && !shared.listed && !stop.load())
                shared.namesCame.wait_for(guard, StopCheck);
            const size_t take = std::min(shared.names.size() - shared.nextName, size_t(NamesPerTake));
            for (size_t i = 0; i < take; ++i)
                mine.push_back(std::move(shared.names[shared.nextName++]));
        }
        if (mine.empty() || stop.load())
            break;
        seen.clear();
        for (const QByteArray& name : mine) {
            if (stop.load())
                break;
            seen.append(LookAtEntry(shared.folderFd, name.constData()));
        }
        const std::lock_guard<std::mutex> guard(shared.lock);
        shared.found.append(seen);
        shared.looked.notify_one();
    }
    {
        const std::lock_guard<std::mutex> guard(shared.lock);
        ++shared.lookersEnded;
    }
    shared.looked.notify_one();
}

// Hands on what was looked at when a batch is due (all: whatever there is).
void ParallelFolderReader::handOn(Shared& shared, const Deliver& deliver, bool all)
{
    QList<FolderEntry> batch;
    const auto now = std::chrono::steady_clock::now();
    {
        const std::lock_guard<std::mutex> guard(shared.lock);
        if (shared.found.isEmpty())
            return;
        const qsizetype wanted = shared.handedOn == 0 ? m_firstBatch : m_batchSize;
        if (!all && shared.found.size() < wanted && now - shared.lastHandOn < m_interval)
            return;
        batch.swap(shared.found);
        shared.handedOn += batch.size();
        shared.lastHandOn = now;
    }
    deliver(std::move(batch));
}

} // namespace platform
