#include "archiver/engine/cArchiveReader.h"

#include "archiver/engine/ArchiverDrivers.h"
#include "archiver/engine/WorkerPriority.h"
#include "platform/archivers/ArchiverApi.h"

#include <QMetaObject>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {
// How long a cancel waits for the thread's current library call before leaving it to itself.
constexpr auto JoinWait = std::chrono::milliseconds(100);
// The most entries the window takes at once.
constexpr qsizetype MaxBatch = 4096;
}

// What the reader and its thread share; the thread may outlive the reader.
struct cArchiveReader::Run {
    // Shared with the queued batches too, which must not own the run: a batch dropped undelivered
    // is destroyed where Qt holds its event lock, and the run's end posts an event.
    std::shared_ptr<std::atomic_bool> cancelled = std::make_shared<std::atomic_bool>(false);
    std::atomic_bool stopped {false};
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    // What the batches are queued to: it lives on the window's thread as long as the thread may
    // post, deleted there whichever side lets go of it last.
    std::unique_ptr<QObject, void (*)(QObject*)> relay {new QObject, [](QObject* object) { object->deleteLater(); }};
};

cArchiveReader::cArchiveReader(QObject* parent) : QObject(parent) {}

cArchiveReader::~cArchiveReader()
{
    Cancel();
}

void cArchiveReader::Stop()
{
    if (m_run)
        m_run->stopped = true;
}

void cArchiveReader::Cancel()
{
    if (!m_run)
        return;
    m_run->cancelled->store(true);
    bool done;
    {
        std::unique_lock<std::mutex> guard(m_run->lock);
        done = m_run->ended.wait_for(guard, JoinWait, [this] { return m_run->done; });
    }
    if (done)
        m_thread.join();
    else
        m_thread.detach();
    m_run.reset();
}

void cArchiveReader::Start(qint32 kind, const QString& archive)
{
    Cancel();
    auto run = std::make_shared<Run>();
    m_run = run;
    // The batches run on the window's thread, where Cancel and the reader's end happen too: a
    // batch that finds the flag unset finds the reader alive.
    cArchiveReader* self = this;
    m_thread = std::thread([self, run, kind, archive] {
        LowerWorkerPriority();
        auto post = [&run](std::function<void()> call) {
            QMetaObject::invokeMethod(run->relay.get(), [cancelled = run->cancelled, call = std::move(call)] {
                if (!cancelled->load())
                    call();
            }, Qt::QueuedConnection);
        };
        // One batch at a time on its way, and never a big one: the window takes each in one go
        // between its other events, and what is read meanwhile waits for the next.
        auto inFlight = std::make_shared<std::atomic_bool>(false);
        QList<cArchiveListing::Entry> pending;
        auto offer = [&](bool last) {
            do {
                while (last && inFlight->load() && !run->cancelled->load())
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                if (pending.isEmpty() || inFlight->load())
                    return;
                inFlight->store(true);
                post([self, inFlight, entries = pending.first(qMin(pending.size(), MaxBatch))] {
                    self->deliver(entries);
                    inFlight->store(false);
                });
                pending.remove(0, qMin(pending.size(), MaxBatch));
            } while (last);
        };
        common::Status status = common::Error {arcerr::Unsupported, archive};
        bool stopped = false;
        if (std::unique_ptr<cUnpacker> driver = CreateUnpacker(kind)) {
            status = driver->List(archive, [&](QList<cArchiveListing::Entry>&& batch) {
                pending += std::move(batch);
                offer(false);
                stopped = run->stopped || run->cancelled->load();
                return !stopped;
            });
        }
        offer(true);
        post([self, status, stopped] { self->finish(status, stopped); });
        const std::lock_guard<std::mutex> guard(run->lock);
        run->done = true;
        run->ended.notify_all();
    });
}

void cArchiveReader::deliver(const QList<cArchiveListing::Entry>& entries)
{
    emit Batch(entries);
}

void cArchiveReader::finish(const common::Status& status, bool stopped)
{
    // The thread is done: it posted this last.
    if (m_thread.joinable())
        m_thread.join();
    m_run.reset();
    emit Finished(status, stopped);
}
