/*
 * Sends the reader's batches into the shown listing and index or into the next pair, and at the
 * end moves the next pair into place when the reading was not live.
 */
#include "archiver/engine/cArchiveContents.h"

cArchiveContents::cArchiveContents(QObject* parent)
    : QObject(parent)
{
    connect(&m_reader, &cArchiveReader::Batch, this, &cArchiveContents::onBatch);
    connect(&m_reader, &cArchiveReader::Finished, this, &cArchiveContents::onFinished);
}

void cArchiveContents::Read(qint32 kind, const QString& archive, const QString& rootText)
{
    // Live when nothing is indexed yet or the archive changed; a reread of the same archive fills
    // the next pair.
    m_live = m_index.memberCount() == 0 || m_archive != archive;
    m_archive = archive;
    m_nextListing.Clear();
    m_nextIndex.start(rootText);
    if (m_live) {
        m_listing.Clear();
        m_index.start(rootText);
    }
    m_reader.Start(kind, archive);
}

void cArchiveContents::Clear()
{
    m_reader.Cancel();
    m_listing.Clear();
    m_index.clear();
    m_nextListing.Clear();
    m_nextIndex.clear();
}

void cArchiveContents::onBatch(const QList<cArchiveListing::Entry>& entries)
{
    cArchiveListing& listing = m_live ? m_listing : m_nextListing;
    const int first = listing.Count();
    listing.Append(entries);
    (m_live ? m_index : m_nextIndex).append(listing, first);
    if (m_live)
        emit Grown();
    emit Counted(listing.Count());
}

void cArchiveContents::onFinished(const common::Status& status, bool stopped)
{
    // Replacing is emitted before the swap so views let go of the old listing; a stopped reread is
    // swapped in too, with what was read.
    if (!m_live) {
        emit Replacing();
        m_listing = m_nextListing;
        m_index = m_nextIndex;
    }
    m_nextListing.Clear();
    m_nextIndex.clear();
    emit Finished(status, stopped);
}
