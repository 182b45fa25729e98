#pragma once

#include "archiver/engine/cWorker.h"
#include "common/Result.h"

#include <QObject>

#include <functional>
#include <memory>

class ArcRunUi;

// One long piece of archive work (an extraction, a ZIP run, a library command) on a thread of its
// own, so the window keeps answering. The work talks to an ArcRunUi of the job's, whose calls
// reach the window's ArcRunUi in order on the window's thread: progress is merged so a fast run
// does not flood the window, and a question (a password, a comment) waits for the window's answer
// or for a cancel. Cancel is heard at the work's next Canceled(); the end arrives as Finished.
// Dropping the job cancels it: its thread ends by itself and delivers nothing more.
class cArcJob : public QObject {
    Q_OBJECT
public:
    // Runs on the job's thread: it may use only what it owns and the ui it is given.
    using Work = std::function<common::Status(ArcRunUi& ui)>;

    // shown lives on the window's thread at least as long as the job.
    explicit cArcJob(ArcRunUi& shown, QObject* parent = nullptr);
    ~cArcJob() override;

    void Start(Work work);
    void Cancel();
    bool IsRunning() const { return m_running; }

signals:
    void Finished(const common::Status& status);

private:
    struct Shared;
    class RelayUi;
    void end(const common::Status& status);

    ArcRunUi& m_shown;
    std::shared_ptr<Shared> m_shared;
    cWorker m_worker;
    bool m_running = false;
};
