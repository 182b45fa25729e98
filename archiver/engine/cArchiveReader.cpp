#include "archiver/engine/cArchiveReader.h"

#include "archiver/engine/ArchiverDrivers.h"
#include "platform/archivers/ArchiverApi.h"

#include <thread>

namespace {

// The most entries the window takes at once.
constexpr qsizetype MaxBatch = 4096;

// One batch at a time on its way to the window, and never a big one: the window takes each in one
// go between its other events, and what is read meanwhile waits for the next.
class BatchPost {
public:
    BatchPost(const cWorker::Link& link, std::function<void(const QList<cArchiveListing::Entry>&)> deliver)
        : m_link(link), m_deliver(std::move(deliver)) {}

    void add(QList<cArchiveListing::Entry>&& entries) { m_pending += std::move(entries); }
    // Sends the next batch when none is on its way; with last, every one, waiting for each.
    void offer(bool last)
    {
        do {
            while (last && m_inFlight->load() && !m_link.Dropped())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (m_pending.isEmpty() || m_inFlight->load())
                return;
            m_inFlight->store(true);
            const qsizetype size = qMin(m_pending.size(), MaxBatch);
            m_link.Post([deliver = m_deliver, inFlight = m_inFlight, entries = m_pending.first(size)] {
                deliver(entries);
                inFlight->store(false);
            });
            m_pending.remove(0, size);
        } while (last);
    }

private:
    const cWorker::Link& m_link;
    std::function<void(const QList<cArchiveListing::Entry>&)> m_deliver;
    std::shared_ptr<std::atomic_bool> m_inFlight = std::make_shared<std::atomic_bool>(false);
    QList<cArchiveListing::Entry> m_pending;
};

} // namespace

cArchiveReader::cArchiveReader(QObject* parent) : QObject(parent) {}

cArchiveReader::~cArchiveReader()
{
    Cancel();
}

void cArchiveReader::Stop()
{
    if (m_stop)
        m_stop->store(true);
}

void cArchiveReader::Cancel()
{
    m_worker.Drop();
    m_reading = false;
}

void cArchiveReader::Start(qint32 kind, const QString& archive)
{
    m_stop = std::make_shared<std::atomic_bool>(false);
    m_reading = true;
    // The posted calls run on the window's thread, where Cancel and the reader's end happen too: a
    // call that finds the work not dropped finds the reader alive.
    cArchiveReader* self = this;
    m_worker.Start([self, stop = m_stop, kind, archive](const cWorker::Link& link) {
        BatchPost batches(link, [self](const QList<cArchiveListing::Entry>& entries) { emit self->Batch(entries); });
        common::Status status = common::Error {arcerr::Unsupported, archive};
        bool stopped = false;
        if (std::unique_ptr<cUnpacker> driver = CreateUnpacker(kind)) {
            status = driver->List(archive, [&](QList<cArchiveListing::Entry>&& batch) {
                batches.add(std::move(batch));
                batches.offer(false);
                stopped = stop->load() || link.Dropped();
                return !stopped;
            });
        }
        batches.offer(true);
        link.Post([self, status, stopped] { self->finish(status, stopped); });
    });
}

void cArchiveReader::finish(const common::Status& status, bool stopped)
{
    // Posted last: the thread is ending.
    m_worker.Drop();
    m_reading = false;
    emit Finished(status, stopped);
}
