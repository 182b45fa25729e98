#pragma once

#include "archiver/engine/cArchiveListing.h"
#include "archiver/engine/cWorker.h"
#include "common/Result.h"

#include <QList>
#include <QObject>

#include <atomic>
#include <memory>

// Reads an archive's listing on a worker and hands the entries to the window's thread in batches,
// one at a time, so an archive of a hundred thousand members never freezes the window. Stop ends
// the reading with what was read (the batch on its way still arrives, then Finished); Cancel and
// dropping the reader end it with nothing more delivered.
class cArchiveReader : public QObject {
    Q_OBJECT
public:
    explicit cArchiveReader(QObject* parent = nullptr);
    ~cArchiveReader() override;

    // Reads the archive with the driver of the kind.
    void Start(qint32 kind, const QString& archive);
    void Stop();
    void Cancel();
    bool IsReading() const { return m_reading; }

signals:
    void Batch(const QList<cArchiveListing::Entry>& entries);
    // stopped: Stop ended the reading before the archive's end.
    void Finished(const common::Status& status, bool stopped);

private:
    void finish(const common::Status& status, bool stopped);

    cWorker m_worker;
    std::shared_ptr<std::atomic_bool> m_stop;
    bool m_reading = false;
};
