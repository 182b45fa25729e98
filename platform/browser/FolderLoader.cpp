#include "platform/browser/FolderLoader.h"

#include <QElapsedTimer>
#include <QMetaObject>

namespace platform {

namespace {
// Small enough that the first rows show at once, large enough that 100,000 rows are few events.
constexpr int FirstBatch = 256;
constexpr int BatchSize = 8192;
}

FolderLoader::FolderLoader(QObject* parent) : QObject(parent) {}

FolderLoader::~FolderLoader()
{
    cancel();
}

void FolderLoader::cancel()
{
    if (m_cancelled)
        m_cancelled->store(true);
    if (m_thread.joinable())
        m_thread.join();
    m_cancelled.reset();
}

void FolderLoader::start(const QString& folder)
{
    cancel();
    auto cancelled = std::make_shared<std::atomic_bool>(false);
    m_cancelled = cancelled;
    // The thread ends before the loader does (cancel joins it), and queued calls die with the loader.
    FolderLoader* self = this;
    m_thread = std::thread([self, cancelled, folder] {
        QList<FolderEntry> pending;
        int limit = FirstBatch;
        auto post = [&](bool last, bool ok) {
            QMetaObject::invokeMethod(self, [self, cancelled, entries = std::move(pending), last, ok] {
                if (!cancelled->load())
                    self->deliver(entries, last, ok);
            }, Qt::QueuedConnection);
            pending = {};
        };
        // The walk itself stops at the flag: cancel joins this thread on the UI thread, so a long
        // or slow folder must not be read to its end first.
        FolderReader reader(folder);
        FolderEntry entry;
        while (!cancelled->load() && reader.next(entry)) {
            pending.append(entry);
            if (pending.size() >= limit) {
                post(false, true);
                limit = BatchSize;
            }
        }
        if (!cancelled->load())
            post(true, reader.isOpen());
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
