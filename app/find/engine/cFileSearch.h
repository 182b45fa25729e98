#pragma once

#include "app/find/engine/FindCriteria.h"
#include "app/find/engine/FindResult.h"
#include "common/Result.h"

#include <QObject>
#include <QTimer>

#include <memory>

class cFindJob;
class cFolderQueue;

// The search engine the find window drives: Start with what to look for, then Listed brings the
// results in batches, Progress the running count and the folder being read, Problems what could
// not be looked at, and Finished the end. The walk runs on one thread per core; nothing here
// waits for them. Stop ends the search at once for its owner (what was found stays) and the
// threads end by themselves at their next check, a few milliseconds later.
class cFileSearch : public QObject {
    Q_OBJECT
public:
    explicit cFileSearch(QObject* parent = nullptr);
    ~cFileSearch() override;

    // Refused with a FindError number (and nothing started) when the criteria cannot be searched.
    common::Status Start(const FindCriteria& criteria);
    void Stop();
    bool Running() const { return m_job != nullptr; }
    qint64 Count() const { return m_count; }

    // Threads of every search still running, stopped ones included until they notice.
    static int ThreadsRunning();
    // Compiles the criteria without starting: the same errors Start gives.
    static common::Status Check(const FindCriteria& criteria);

signals:
    void Listed(const FindResults& results);
    void Progress(qint64 count, const QString& folder);
    void Problems(const FindProblems& problems);
    void Finished(bool stopped);

private:
    void tick();
    void deliver();
    void end(bool stopped);

    std::shared_ptr<cFindJob> m_job;
    std::shared_ptr<cFolderQueue> m_queue;
    QTimer m_tick;
    qint64 m_count = 0;
};
