/*
 * Runs a file operation for a caller on the window's thread. It starts the engine on a worker,
 * acts as the link's window side, and spins a local event loop until the worker's result arrives.
 * An optional progress window shows the reports, and its Cancel is read after each one and passed
 * to the link. Once cancelled, the loop waits at most LeaveWorkerAfterMs before returning a
 * cancelled, aborted result.
 */
#include "platform/shell/FileOpRunner.h"

#include "platform/shell/FileOpEngine.h"
#include "platform/shell/ShellChangeHub.h"
#include "platform/shell/ShellTypes.h"

#include <QTimer>

namespace platform {
namespace {

// How long a cancelled worker may take to stop before the operation ends without it.
constexpr int LeaveWorkerAfterMs = 500;

} // namespace

FileOpRunner::FileOpRunner(const FileOpRequest& request)
    : m_request(request)
{
}

FileOpRunner::~FileOpRunner()
{
    // Detaching first drops calls the worker still queues, so none reach this object after it is
    // gone.
    if (m_link)
        m_link->detach();
    if (m_worker.joinable())
        m_result ? m_worker.join() : m_worker.detach();
}

FileOpResult FileOpRunner::run()
{
    if (!(m_request.flags & FOF_SILENT))
        m_progress = FileOpUi::makeProgress();
    if (m_progress)
        m_progress->setCancelHandler([this] { cancel(); });
    m_link = std::make_shared<FileOpLink>(this);
    // The progress window may already report Cancel before the link exists.
    if (cancelNoted())
        m_link->cancel();
    // Totals are counted up front only when there is a progress window to show them.
    auto engine = std::make_shared<FileOpEngine>(m_request, m_link, m_progress != nullptr);
    m_worker = std::thread([engine, link = m_link] { link->finished(engine->run()); });
    // Left when the worker's end has been delivered, or when the application quits meanwhile.
    m_loop.exec();
    if (m_progress)
        m_progress->finish();
    if (m_result)
        return *m_result;
    FileOpResult left;
    left.code = FileOpResult::Cancelled;
    left.aborted = true;
    left.itemsDone = m_itemsDone;
    return left;
}

bool FileOpRunner::cancelNoted()
{
    if (!m_cancelled && m_progress && m_progress->cancelled())
        cancel();
    return m_cancelled;
}

void FileOpRunner::cancel()
{
    // Only the first cancel arms the timer.
    if (m_cancelled)
        return;
    m_cancelled = true;
    if (m_link)
        m_link->cancel();
    // If the result arrives first, finished has already queued the quit and this does nothing.
    QTimer::singleShot(LeaveWorkerAfterMs, &m_loop, [this] {
        if (!m_result)
            m_loop.quit();
    });
}

void FileOpRunner::counting(const QString& title, int items, qint64 bytes)
{
    if (m_progress && !cancelNoted()) {
        m_progress->counting(title, items, bytes);
        cancelNoted();
    }
}

bool FileOpRunner::start(const QString& title, qint64 totalBytes, int totalItems)
{
    if (!m_progress || cancelNoted())
        return false;
    m_progress->start(title, totalBytes, totalItems);
    return !cancelNoted();
}

void FileOpRunner::progress(const QString& from, const QString& to, qint64 bytesDone, int itemsDone)
{
    // Recorded even without a window, so a result made without the worker still carries the items
    // done.
    m_itemsDone = itemsDone;
    if (!m_progress || cancelNoted())
        return;
    // The item is set only when its names change, not on each report.
    if (from != m_from || to != m_to) {
        m_from = from;
        m_to = to;
        m_progress->setItem(from, to);
    }
    m_progress->advance(bytesDone, itemsDone);
    cancelNoted();
}

void FileOpRunner::announce(quint32 event, const QByteArray& path1, const QByteArray& path2)
{
    ShellChangeHub::instance().notifyPaths(event, path1, path2);
}

void FileOpRunner::finished(const FileOpResult& result)
{
    m_result = result;
    leaveLoop();
}

// Left from the event queue, after what is already posted: the announcements made just before
// reach their listeners before the caller goes on.
void FileOpRunner::leaveLoop()
{
    QMetaObject::invokeMethod(&m_loop, &QEventLoop::quit, Qt::QueuedConnection);
}

FileOpResult runFileOperation(const FileOpRequest& request)
{
    return FileOpRunner(request).run();
}

} // namespace platform
