#include "archiver/engine/cArcJob.h"

#include "archiver/engine/ArcRunUi.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace {
// How often a question's wait looks for a cancel.
constexpr auto AskPoll = std::chrono::milliseconds(50);
} // namespace

// What the job and its thread share; the thread may outlive the job.
struct cArcJob::Shared {
    ArcRunUi* shown = nullptr;  // touched on the window's thread only, while the job lives
    std::atomic_bool cancelled {false};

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
    RelayUi(std::shared_ptr<Shared> shared, const cWorker::Link& link) : m_shared(std::move(shared)), m_link(link) {}

    // Runs call on the window's thread while the job lives; the posted calls hold the shared state
    // weakly, so one dropped undelivered never ends it.
    void post(std::function<void(Shared&)> call) const
    {
        m_link.Post([weak = std::weak_ptr<Shared>(m_shared), call = std::move(call)] {
            if (const std::shared_ptr<Shared> s = weak.lock())
                call(*s);
        });
    }

    void Open(const QString& captionText, const QString& summary) override
    {
        post([captionText, summary](Shared& s) { s.shown->Open(captionText, summary); });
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
        post([](Shared& s) {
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
            post([](Shared& s) { s.flush(); });
    }

    // The window asks; the work waits for the answer, or stops waiting at a cancel.
    std::optional<QString> ask(std::function<std::optional<QString>(ArcRunUi&)> question)
    {
        {
            const std::lock_guard<std::mutex> guard(m_shared->lock);
            m_shared->answer.reset();
        }
        post([question = std::move(question)](Shared& s) {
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
    const cWorker::Link& m_link;
};

cArcJob::cArcJob(ArcRunUi& shown, QObject* parent)
    : QObject(parent)
    , m_shown(shown)
{
}

// Dropping the worker first: no call of the job's thread reaches the window any more.
cArcJob::~cArcJob()
{
    Cancel();
    m_worker.Drop();
}

void cArcJob::Cancel()
{
    if (m_shared)
        m_shared->cancelled = true;
}

void cArcJob::Start(Work work)
{
    if (m_running)
        return;
    m_running = true;
    // A run of its own: an earlier one left to end by itself keeps its cancel.
    m_shared = std::make_shared<Shared>();
    m_shared->shown = &m_shown;
    cArcJob* self = this;
    m_worker.Start([self, shared = m_shared, work = std::move(work)](const cWorker::Link& link) {
        common::Status status;
        {
            RelayUi ui(shared, link);
            status = work(ui);
        }
        // Posted last: the job that gets it is alive, its worker not dropped.
        link.Post([self, shared, status] {
            shared->flush();
            self->end(status);
        });
    });
}

void cArcJob::end(const common::Status& status)
{
    m_running = false;
    emit Finished(status);
}
