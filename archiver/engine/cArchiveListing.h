#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <functional>

// The ten entry texts every driver offers after SetArcFile, read by index from 0, and the
// formatting they share. An index outside the listing reads as an empty text.
class cArchiveListing {
public:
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

    // Told the number of entries read about every 50 ms while a listing is read; answering
    // false stops the reading and keeps the entries read so far.
    using Progress = std::function<bool(int entriesRead)>;
    void SetProgress(Progress progress) { m_progress = std::move(progress); }
    // Whether the last listing was stopped before its end.
    bool Stopped() const { return m_stopped; }

    // "#,###": digits grouped by thousands, empty for 0.
    static QString GroupedSize(quint64 value);
    // yy/mm/dd and hh:mm:ss of a DOS date and time.
    static QString DosDateText(quint16 date);
    static QString DosTimeText(quint16 time);
    // The last digits hexadecimal digits (four unless told), upper case, padded with 0.
    static QString CrcText(quint32 crc, int digits = 4);

protected:
    struct Entry {
        QString FileName, FilePath, FileOriginal, FilePacked, FileRatio, FileDate, FILETIME, FileAttr,
            FileType, FileCRC;
    };

    // SetArcFile for every driver: read(file) fills m_entries; when it fails the listing is
    // emptied, "Can not open" is shown in a box titled kindName + " Message", and 0 returned.
    template <typename Read> qint16 loadListing(const QString& file, const QString& kindName, Read read)
    {
        m_entries.clear();
        m_stopped = false;
        m_sinceProgress.start();
        if (read(file))
            return qint16(qMin(m_entries.size(), qsizetype(32767)));
        m_entries.clear();
        warnCannotOpen(file, kindName);
        return 0;
    }

    // FileDate and FILETIME of a time in seconds since 1970, in local time.
    static void setTimeTexts(qint64 time, Entry& entry);

    // For the reading loops after each entry: tells the progress when it is due; false to stop.
    bool keepReading();

    QList<Entry> m_entries;

private:
    static void warnCannotOpen(const QString& file, const QString& kindName);

    Progress m_progress;
    QElapsedTimer m_sinceProgress;
    bool m_stopped = false;
};
