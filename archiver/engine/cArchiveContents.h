#pragma once

#include "archiver/engine/cArchiveIndex.h"
#include "archiver/engine/cArchiveListing.h"
#include "archiver/engine/cArchiveReader.h"
#include "common/Result.h"

#include <QObject>

// What the archive browser knows of its archive: the listing and its index, read on a worker. A
// first reading (or one of another archive) fills what is shown as the batches arrive; reading
// the same archive again keeps what is shown until the new listing is whole, then takes its place.
class cArchiveContents : public QObject {
    Q_OBJECT
public:
    explicit cArchiveContents(QObject* parent = nullptr);

    // Starts reading the archive; rootText names the root folder. Grown (when the reading fills
    // what is shown) and Counted come as the batches arrive, Finished at the end.
    void Read(qint32 kind, const QString& archive, const QString& rootText);
    // Ends the reading with what was read.
    void Stop() { m_reader.Stop(); }
    // Ends the reading; nothing more arrives.
    void Cancel() { m_reader.Cancel(); }
    void Clear();
    bool IsReading() const { return m_reader.IsReading(); }
    // Whether the reading fills what is shown.
    bool IsLive() const { return m_live; }

    const cArchiveListing& Listing() const { return m_listing; }
    const cArchiveIndex& Index() const { return m_index; }

signals:
    // What is shown has grown by a batch.
    void Grown();
    void Counted(int entriesRead);
    // What is shown is about to be replaced by a new listing: let go of it.
    void Replacing();
    void Finished(const common::Status& status, bool stopped);

private:
    void onBatch(const QList<cArchiveListing::Entry>& entries);
    void onFinished(const common::Status& status, bool stopped);

    cArchiveListing m_listing;  // shown
    cArchiveIndex m_index;
    cArchiveListing m_nextListing;  // a new reading's, until it is whole
    cArchiveIndex m_nextIndex;
    QString m_archive;
    bool m_live = false;
    cArchiveReader m_reader;
};
