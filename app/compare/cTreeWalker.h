#pragma once

#include "app/compare/cFolderWalk.h"

#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class QThread;

// One side of a comparison read on a thread of its own: the folder tree is walked and its items
// sorted there, so both sides are read at once and the window never waits on the disk. The
// comparison asks how far it got and takes the items once Finished has come.
class cTreeWalker : public QObject {
    Q_OBJECT
public:
    explicit cTreeWalker(QObject* parent = nullptr);
    // Stops the walk and waits for its thread.
    ~cTreeWalker() override;

    void Begin(const QString& root, const QString& pattern, bool recurse);
    // The walk ends at its next slice, a few milliseconds on.
    void Stop() { m_stop = true; }
    // Returns once the thread has ended.
    void Wait();
    bool Running() const;
    bool Stopped() const { return m_stop; }
    // The folder being read, for progress texts.
    QString CurrentFolder() const;
    // The walk and its sorted items; only while not Running.
    cFolderWalk& Result() { return m_walk; }

signals:
    // The thread has ended; sent to the walker's own thread.
    void Finished();

private:
    void run();
    void noteFolder();

    cFolderWalk m_walk;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_stop{false};
    mutable QMutex m_lock;
    QString m_current;
};
