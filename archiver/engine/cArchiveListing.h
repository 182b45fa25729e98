#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <functional>

// The ten entry texts of a listing, read by index from 0, and the formatting they share. An index
// outside the listing reads as an empty text. Drivers fill one while they read an archive; the
// archive browser keeps one that grows by the batches a reading on a worker hands over.
class cArchiveListing {
public:
    struct Entry {
        QString FileName, FilePath, FileOriginal, FilePacked, FileRatio, FileDate, FILETIME, FileAttr,
            FileType, FileCRC;
    };
    // Where a reading hands its entries, a batch at a time (moved out of the listing); answering
    // false stops the reading.
    using Sink = std::function<bool(QList<Entry>&& batch)>;

    virtual ~cArchiveListing() = default;

    // Every entry read; SetArcFile's 16-bit count stops at 32767, an archive need not.
    int Count() const { return int(m_entries.size()); }
    QString FileName(int i) const { return m_entries.value(i).FileName; }
    QString FilePath(int i) const { return m_entries.value(i).FilePath; }
    QString FileOriginal(int i) const { return m_entries.value(i).FileOriginal; }
    QString FilePacked(int i) const { return m_entries.value(i).FilePacked; }
    QString FileRatio(int i) const { return m_entries.value(i).FileRatio; }
    QString FileDate(int i) const { return m_entries.value(i).FileDate; }
    QString FILETIME(int i) const { return m_entries.value(i).FILETIME; }
    QString FileAttr(int i) const { return m_entries.value(i).FileAttr; }
    QString FileType(int i) const { return m_entries.value(i).FileType; }
    QString FileCRC(int i) const { return m_entries.value(i).FileCRC; }

    // Adds entries at the end, as a batch of a reading arrives.
    void Append(const QList<Entry>& entries) { m_entries += entries; }
    void Clear() { m_entries.clear(); }

    // "#,###": digits grouped by thousands, empty for 0.
    static QString GroupedSize(quint64 value);
    // yy/mm/dd and hh:mm:ss of a DOS date and time.
    static QString DosDateText(quint16 date);
    static QString DosTimeText(quint16 time);
    // The last digits hexadecimal digits (four unless told), upper case, padded with 0.
    static QString CrcText(quint32 crc, int digits = 4);

protected:
    // Readings hand their entries to sink (kept here without one) and end with flush().
    void beginReading(Sink sink);
    // FileDate and FILETIME of a time in seconds since 1970, in local time.
    static void setTimeTexts(qint64 time, Entry& entry);
    // For the reading loops after each entry: hands a batch over when one is due; false to stop.
    bool keepReading();
    // Hands what is left over; false when the sink stopped the reading.
    bool flush();

    QList<Entry> m_entries;

private:
    Sink m_sink;
    QElapsedTimer m_sinceBatch;
    qsizetype m_batchSize = 0;
    bool m_stopped = false;
};
