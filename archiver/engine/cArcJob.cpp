#include "archiver/engine/cArcJob.h"

#include "archiver/engine/ArcRunUi.h"

#include "archiver/engine/WorkerPriority.h"

#include <QMetaObject>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace {
// How long dropping a job waits for its thread before leaving it to end by itself.
constexpr auto JoinWait = std::chrono::milliseconds(100);
// How often a question's wait looks for a cancel.
constexpr auto AskPoll = std::chrono::milliseconds(50);
} // namespace

// What the job and its thread share; the thread may outlive the job.
struct cArcJob::Shared {
    ArcRunUi* shown = nullptr;  // touched on the window's thread only, while the job lives
    cArcJob* job = nullptr;     // idem; null once the job is gone
    std::atomic_bool cancelled {false};
    // The calls are queued to this object, which lives on the window's thread; the posted calls
    // hold the shared state weakly, so one dropped undelivered never ends it.
    std::unique_ptr<QObject, void (*)(QObject*)> relay {new QObject, [](QObject* object) { object->deleteLater(); }};

    std::mutex lock;
    // Progress merged between two deliveries: the latest of each.
    struct Pending {
        qint64 value = -1, max = -1;
        std::optional<QString> summary, action;
        std::optional<std::pair<QString, QString>> file;
        std::optional<int> members;
    } pending;
    bool flushQueued = false;
    std::condition_variable answered;
    std::optional<std::optional<QString>> answer;
    std::condition_variable ended;
    bool done = false;

    // Runs call on the window's thread while the job lives.
    static void post(const std::shared_ptr<Shared>& shared, std::function<void(Shared&)> call)
    {
        QMetaObject::invokeMethod(shared->relay.get(), [weak = std::weak_ptr<Shared>(shared), call = std::move(call)] {
            if (const std::shared_ptr<Shared> s = weak.lock(); s && s->job)
                call(*s);
        }, Qt::QueuedConnection);
    }

    void flush()
    {
        Pending p;
        {
            const std::lock_guard<std::mutex> guard(lock);
            p = std::exchange(pending, Pending {});
            flushQueued = false;
        }
        if (p.action)
            shown->Action(*p.action);
        if (p.file)
            shown->CurrentFile(p.file->first, p.file->second);
        if (p.members)
            shown->Members(*p.members);
        if (p.summary)
            shown->Summary(*p.summary);
        if (p.value >= 0 || p.max > 0)
            shown->SetPrg1(p.value, p.max);
    }
};

// The ui the work talks to on its thread.
class cArcJob::RelayUi : public ArcRunUi {
public:
    explicit RelayUi(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}

    void Open(const QString& captionText, const QString& summary) override
    {
        Shared::post(m_shared, [captionText, summary](Shared& s) { s.shown->Open(captionText, summary); });
    }
    void SetPrg1(qint64 value, qint64 max) override
    {
        merge([value, max](Shared::Pending& p) {
            if (value >= 0)
                p.value = value;
            if (max > 0)
                p.max = max;
        });
    }
    void Summary(const QString& text) override { merge([text](Shared::Pending& p) { p.summary = text; }); }
    void Action(const QString& caption) override { merge([caption](Shared::Pending& p) { p.action = caption; }); }
    void CurrentFile(const QString& folder, const QString& file) override
    {
        merge([folder, file](Shared::Pending& p) { p.file = std::make_pair(folder, file); });
    }
    void Members(int begun) override { merge([begun](Shared::Pending& p) { p.members = begun; }); }
    bool Canceled() const override { return m_shared->cancelled; }
    void Close() override
    {
        Shared::post(m_shared, [](Shared& s) {
            s.flush();
            s.shown->Close();
        });
    }
    std::optional<QString> Password(const QString& memberName) override
    {
        return ask([memberName](ArcRunUi& ui) { return ui.Password(memberName); });
    }
    std::optional<QString> PasswordAgain(const QString& memberName) override
    {
        return ask([memberName](ArcRunUi& ui) { return ui.PasswordAgain(memberName); });
    }
    std::optional<QString> Comment() override
    {
        return ask([](ArcRunUi& ui) { return ui.Comment(); });
    }

private:
    void merge(const std::function<void(Shared::Pending&)>& change)
    {
        bool queue = false;
        {
            const std::lock_guard<std::mutex> guard(m_shared->lock);
            change(m_shared->pending);
            queue = !std::exchange(m_shared->flushQueued, true);
        }
        if (queue)
            Shared::post(m_shared, [](Shared& s) { s.flush(); });
    }

    // The window asks; the work waits for the answer, or stops waiting at a cancel.
    std::optional<QString> ask(std::function<std::optional<QString>(ArcRunUi&)> question)
    {
        {
            const std::lock_guard<std::mutex> guard(m_shared->lock);
            m_shared->answer.reset();
        }
        Shared::post(m_shared, [question = std::move(question)](Shared& s) {
            s.flush();
            const std::optional<QString> answer = question(*s.shown);
            const std::lock_guard<std::mutex> guard(s.lock);
            s.answer = answer;
            s.answered.notify_all();
        });
        std::unique_lock<std::mutex> guard(m_shared->lock);
        while (!m_shared->answer) {
            if (m_shared->cancelled)
                return std::nullopt;
            m_shared->answered.wait_for(guard, AskPoll);
        }
        return *m_shared->answer;
    }

    std::shared_ptr<Shared> m_shared;
};

cArcJob::cArcJob(ArcRunUi& shown, QObject* parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
{
    m_shared->shown = &shown;
    m_shared->job = this;
}

cArcJob::~cArcJob()
{
    m_shared->job = nullptr;
    Cancel();
    if (!m_thread.joinable())
        return;
    bool done;
    {
        std::unique_lock<std::mutex> guard(m_shared->lock);
        done = m_shared->ended.wait_for(guard, JoinWait, [this] { return m_shared->done; });
    }
    // A library call that does not look at the cancel must not hold the window: the thread ends
    // by itself, finding nobody to tell.
    if (done)
        m_thread.join();
    else
        m_thread.detach();
}

void cArcJob::Cancel()
{
    m_shared->cancelled = true;
}

void cArcJob::Start(Work work)
{
    if (m_running)
        return;
    m_running = true;
    if (m_thread.joinable())
        m_thread.join();
    {
        const std::lock_guard<std::mutex> guard(m_shared->lock);
        m_shared->done = false;
    }
    m_shared->cancelled = false;
    m_thread = std::thread([shared = m_shared, work = std::move(work)] {
        LowerWorkerPriority();
        common::Status status;
        {
            RelayUi ui(shared);
            status = work(ui);
        }
        Shared::post(shared, [status](Shared& s) {
            s.flush();
            s.job->end(status);
        });
        const std::lock_guard<std::mutex> guard(shared->lock);
        shared->done = true;
        shared->ended.notify_all();
    });
}

void cArcJob::end(const common::Status& status)
{
    m_running = false;
    emit Finished(status);
}
