#include "platform/browser/FolderLoader.h"

#include "platform/core/MountTable.h"
#include "platform/core/ParallelFolderReader.h"

#include <QMetaObject>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace platform {

namespace {
// Small enough that the first rows show at once, large enough that 100,000 rows are few events.
constexpr int FirstBatch = 256;
constexpr int BatchSize = 8192;
// How long a cancel waits for the thread's current read before leaving the thread to itself.
constexpr auto JoinWait = std::chrono::milliseconds(100);
// A share's entries come slowly: what was read is shown at least this often.
constexpr auto ShareBatchInterval = std::chrono::milliseconds(250);

using Post = std::function<void(bool last, bool ok)>;

// Entries of a local folder, looked at one after the other: each look answers at once.
void readLocal(const QString& folder, const std::atomic_bool& cancelled, QList<FolderEntry>& pending, const Post& post)
{
    FolderReader reader(folder);
    FolderEntry entry;
    int limit = FirstBatch;
    while (!cancelled.load() && reader.next(entry)) {
        pending.append(entry);
        if (pending.size() >= limit) {
            post(false, true);
            limit = BatchSize;
        }
    }
    if (!cancelled.load())
        post(true, reader.isOpen());
}

// Entries of a folder on a share: each look waits for the server, so several are made side by side.
void readShare(const QString& folder, const std::atomic_bool& cancelled, QList<FolderEntry>& pending, const Post& post)
{
    ParallelFolderReader reader(folder);
    reader.setBatches(FirstBatch, BatchSize, ShareBatchInterval);
    const bool ok = reader.run(cancelled, [&](QList<FolderEntry>&& entries) {
        pending = std::move(entries);
        post(false, true);
    });
    if (!cancelled.load())
        post(true, ok);
}

} // namespace

// What the loader and its thread share; the thread may outlive the loader.
struct FolderLoader::Run {
    // Shared with the queued batches too, which must not own the run: a batch dropped undelivered
    // is destroyed where Qt holds its event lock, and the run's end posts an event.
    std::shared_ptr<std::atomic_bool> cancelled = std::make_shared<std::atomic_bool>(false);
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    // What the batches are queued to: it lives on the UI thread as long as the thread may post.
    // Deleted there whichever side lets go of it last.
    std::unique_ptr<QObject, void (*)(QObject*)> relay {new QObject, [](QObject* object) { object->deleteLater(); }};
};

FolderLoader::FolderLoader(QObject* parent) : QObject(parent) {}

FolderLoader::~FolderLoader()
{
    cancel();
}

void FolderLoader::cancel()
{
    if (!m_run)
        return;
    m_run->cancelled->store(true);
    bool done;
    {
        // A share that may hang is not waited for at all: its read returns when the share answers.
        std::unique_lock<std::mutex> lock(m_run->lock);
        done = m_run->ended.wait_for(lock, m_mayHang ? std::chrono::milliseconds(0) : JoinWait, [this] { return m_run->done; });
    }
    // A read that hangs (a dead share) must not hold the window: the thread ends by itself when
    // the read returns, finding the flag set.
    if (done)
        m_thread.join();
    else
        m_thread.detach();
    m_run.reset();
}

void FolderLoader::start(const QString& folder)
{
    cancel();
    auto run = std::make_shared<Run>();
    m_run = run;
    m_mayHang = MayHang(folder);
    // The batches run on the UI thread, where cancel and the loader's end happen too: a batch that
    // finds the flag unset finds the loader alive.
    FolderLoader* self = this;
    m_thread = std::thread([self, run, folder, mayHang = m_mayHang] {
        QList<FolderEntry> pending;
        const Post post = [&](bool last, bool ok) {
            QMetaObject::invokeMethod(run->relay.get(), [self, cancelled = run->cancelled, entries = std::move(pending), last, ok] {
                if (!cancelled->load())
                    self->deliver(entries, last, ok);
            }, Qt::QueuedConnection);
            pending = {};
        };
        // The walk stops at the flag: a cancelled thread must not go on reading a long or slow
        // folder to its end.
        if (mayHang)
            readShare(folder, *run->cancelled, pending, post);
        else
            readLocal(folder, *run->cancelled, pending, post);
        const std::lock_guard<std::mutex> lock(run->lock);
        run->done = true;
        run->ended.notify_all();
    });
}

void FolderLoader::deliver(QList<FolderEntry> entries, bool last, bool ok)
{
    if (!entries.isEmpty())
        emit batch(entries);
    if (last)
        emit finished(ok);
}

} // namespace platform
