/*
 * Turns search criteria into a running search and passes what it finds to the window's signals.
 * Start checks and compiles the criteria, builds one cFindJob and one cFolderQueue, seeds the
 * queue with the distinct start folders and starts detached worker threads and a timer. Each tick,
 * and the job's listener when the last worker ends, moves results and problems out of the job into
 * Listed and Problems. Once no worker runs, or on Stop, end drops the engine's hold on the job and
 * queue and emits Finished. The threads keep their own shared pointers, so they can outlive that
 * hold.
 */
#include "app/find/engine/cFileSearch.h"

#include "app/find/engine/FindError.h"
#include "app/find/engine/cFindJob.h"
#include "app/find/engine/cFindWorker.h"
#include "app/find/engine/cFolderQueue.h"
#include "app/find/engine/cMountMap.h"
#include "app/find/engine/cVisitedFolders.h"
#include "platform/core/FileName.h"

#include <QDir>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

// Results and progress are pulled from the job every 50 ms while a search runs.
constexpr int TickMs = 50;
// Counts worker threads of every search in the process: each is added before its thread starts and
// taken away after its worker has ended, so threads of searches the engine has already left are
// still counted.
std::atomic<int> s_threads{0};

int workerCount()
{
    // hardware_concurrency may give 0 when unknown, which the clamp turns into 2; a 16-core
    // machine gets 8 lanes.
    return int(std::clamp(std::thread::hardware_concurrency(), 2u, 8u));
}

struct Compiled {
    cNameMatcher names;
    std::optional<cTextMatcher> text;
};

// Every refusal happens here, before any thread exists, so Check and Start give the same errors.
// The order decides which error wins: folders, then name pattern, then text, then size range, then
// date range.
common::Result<Compiled> compile(const FindCriteria& criteria)
{
    if (criteria.Folders.isEmpty())
        return common::Error{FindError::NoFolder, {}};
    // Only absolute paths are accepted: "docs" is refused as MissingFolder and carries "docs".
    for (const QString& folder : criteria.Folders)
        if (!folder.startsWith(u'/'))
            return common::Error{FindError::MissingFolder, folder};
    auto names = cNameMatcher::Compile(criteria.Names, criteria.NamesRegex);
    if (!names)
        return names.error();
    std::optional<cTextMatcher> text;
    // A text matcher exists only when text is asked for. Without one, workers never open files,
    // and with one the job's Wanted drops folders.
    if (!criteria.Text.isEmpty()) {
        auto compiled = cTextMatcher::Compile(criteria);
        if (!compiled)
            return compiled.error();
        text = *compiled;
    }
    // Equal bounds pass: MinSize 10 with MaxSize 10 keeps only files of exactly 10 bytes.
    if (criteria.MinSize && criteria.MaxSize && *criteria.MinSize > *criteria.MaxSize)
        return common::Error{FindError::SizeRange, {}};
    if (criteria.ModifiedAfter && criteria.ModifiedBefore && *criteria.ModifiedAfter > *criteria.ModifiedBefore)
        return common::Error{FindError::DateRange, {}};
    return Compiled{*names, text};
}

} // namespace

cFileSearch::cFileSearch(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<FindResults>();
    m_tick.setInterval(TickMs);
    connect(&m_tick, &QTimer::timeout, this, &cFileSearch::tick);
}

// A search still running is stopped without end, so no signals come from the destructor. The
// listener holding this is removed first, so no later worker can reach the object.
cFileSearch::~cFileSearch()
{
    if (m_job) {
        m_job->SetListener({});
        m_job->Stop();
        m_queue->Wake();
    }
}

int cFileSearch::ThreadsRunning()
{
    return s_threads.load();
}

common::Status cFileSearch::Check(const FindCriteria& criteria)
{
    const auto compiled = compile(criteria);
    return compiled ? common::Status() : common::Status(compiled.error());
}

common::Status cFileSearch::Start(const FindCriteria& criteria)
{
    // The old search ends with Finished(true) before the new criteria are even checked, so a
    // refused Start still stops it.
    Stop();
    auto compiled = compile(criteria);
    if (!compiled)
        return compiled.error();
    m_job = std::make_shared<cFindJob>(criteria, compiled->names, compiled->text);
    const int lanes = workerCount();
    m_queue = std::make_shared<cFolderQueue>(lanes);
    auto roots = std::make_shared<QSet<QByteArray>>();
    for (const QString& folder : criteria.Folders) {
        QByteArray path = platform::EncodeFileName(QDir::cleanPath(folder));
        if (!path.endsWith('/'))
            path += '/';
        // Folders that are equal after cleaning, such as "/home" and "/home/", are queued once.
        // Distinct ones go round the lanes by the count so far: the third distinct folder goes to
        // lane 2 % lanes.
        if (!roots->contains(path))
            m_queue->Push(int(roots->size()) % lanes, {path, 0, 0, false});
        roots->insert(path);
    }
    // The end is heard at once, not at the next tick: a short search should not wait for one.
    m_job->SetListener([this] { QMetaObject::invokeMethod(this, &cFileSearch::tick, Qt::QueuedConnection); });
    // Every worker gets copies of the same pointers: one mount map read now, one visited set for
    // link loops and one set of start folders.
    cFindWorker::Shared shared{m_job, m_queue, std::make_shared<const cMountMap>(cMountMap::Read()),
                               std::make_shared<cVisitedFolders>(), std::move(roots)};
    for (int lane = 0; lane < lanes; ++lane) {
        // Counted here rather than inside the thread, so a tick never sees zero for a thread that
        // has not begun yet.
        m_job->WorkerStarted();
        s_threads.fetch_add(1);
        // The lambda holds shared by value, which keeps the job and queue alive after the engine
        // resets its pointers. Nothing joins the detached thread.
        std::thread([shared, lane] {
            cFindWorker(shared, lane).Run();
            shared.job->WorkerEnded();
            s_threads.fetch_sub(1);
        }).detach();
    }
    m_count = 0;
    m_tick.start();
    return {};
}

void cFileSearch::Stop()
{
    if (!m_job)
        return;
    // The stop flag is set first, then sleepers in Next are woken, then end delivers what already
    // arrived.
    m_job->Stop();
    m_queue->Wake();
    // end runs at once, so Finished(true) is emitted before Stop returns.
    end(true);
}

void cFileSearch::deliver()
{
    FindResults results = m_job->TakeResults();
    if (!results.isEmpty()) {
        // The count covers only delivered results, and an empty take emits nothing.
        m_count += results.size();
        emit Listed(results);
    }
    const FindProblems problems = m_job->TakeProblems();
    if (!problems.isEmpty())
        emit Problems(problems);
}

void cFileSearch::tick()
{
    if (!m_job)
        return;
    // Workers hand over before they end, so once none runs everything is in the job.
    const bool done = m_job->WorkersRunning() == 0;
    deliver();
    if (done) {
        end(false);
        return;
    }
    // The folder shown is the one a worker entered last, whichever worker that was.
    emit Progress(m_count, m_job->CurrentFolder());
}

void cFileSearch::end(bool stopped)
{
    // What was found before the stop is kept; what the threads find after it is not.
    deliver();
    m_tick.stop();
    // Clearing the listener takes this out of the job, which running threads may keep using after
    // the engine and its object are gone.
    m_job->SetListener({});
    m_job.reset();
    m_queue.reset();
    // An empty folder tells the window that nothing is being read any more.
    emit Progress(m_count, QString());
    emit Finished(stopped);
}
