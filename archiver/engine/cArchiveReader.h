#pragma once

#include "archiver/engine/cArchiveListing.h"
#include "common/Result.h"

#include <QList>
#include <QObject>

#include <memory>
#include <thread>

// Reads an archive's listing on a thread of its own and hands the entries to the window's thread
// in batches, so an archive of a hundred thousand members never freezes the window. Stop ends the
// reading with what was read (the batches on their way still arrive, then Finished); Cancel and
// dropping the reader end it with nothing more delivered. A library call in progress is waited for
// a moment only, then left to end by itself.
class cArchiveReader : public QObject {
    Q_OBJECT
public:
    explicit cArchiveReader(QObject* parent = nullptr);
    ~cArchiveReader() override;

    // Reads the archive with the driver of the kind.
    void Start(qint32 kind, const QString& archive);
    void Stop();
    void Cancel();
    bool IsReading() const { return m_run != nullptr; }

signals:
    void Batch(const QList<cArchiveListing::Entry>& entries);
    // stopped: Stop ended the reading before the archive's end.
    void Finished(const common::Status& status, bool stopped);

private:
    struct Run;
    void deliver(const QList<cArchiveListing::Entry>& entries);
    void finish(const common::Status& status, bool stopped);

    std::shared_ptr<Run> m_run;
    std::thread m_thread;
};
