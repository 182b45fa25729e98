#include "archiver/engine/cArchiveListing.h"

#include <QDateTime>
#include <QLocale>

namespace {

// Small enough that the first rows show at once, large enough that 100,000 entries are few
// events; a slow archive still hands over what it has every so often.
constexpr qsizetype FirstBatch = 256;
constexpr qsizetype BatchSize = 4096;
constexpr qint64 BatchEveryMs = 100;

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString cArchiveListing::GroupedSize(quint64 value)
{
    static const QLocale english(QLocale::English);
    return value == 0 ? QString() : english.toString(value);
}

QString cArchiveListing::DosDateText(quint16 date)
{
    return twoDigits(((date >> 9) + 1980) % 100) + QLatin1Char('/') + twoDigits((date >> 5) & 15) + QLatin1Char('/')
        + twoDigits(date & 31);
}

QString cArchiveListing::DosTimeText(quint16 time)
{
    return twoDigits(time >> 11) + QLatin1Char(':') + twoDigits((time >> 5) & 63) + QLatin1Char(':')
        + twoDigits((time & 31) * 2);
}

QString cArchiveListing::CrcText(quint32 crc, int digits)
{
    return QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0')).toUpper().right(digits);
}

void cArchiveListing::setTimeTexts(qint64 time, Entry& entry)
{
    const QDateTime local = QDateTime::fromSecsSinceEpoch(time);
    entry.FileDate = local.toString(QStringLiteral("yy/MM/dd"));
    entry.FILETIME = local.toString(QStringLiteral("HH:mm:ss"));
}

void cArchiveListing::beginReading(Sink sink)
{
    m_entries.clear();
    m_sink = std::move(sink);
    m_batchSize = FirstBatch;
    m_stopped = false;
    m_sinceBatch.start();
}

bool cArchiveListing::keepReading()
{
    if (!m_sink || m_stopped)
        return !m_stopped;
    if (m_entries.size() < m_batchSize && !m_sinceBatch.hasExpired(BatchEveryMs))
        return true;
    m_batchSize = BatchSize;
    return flush();
}

bool cArchiveListing::flush()
{
    if (!m_sink || m_stopped)
        return !m_stopped;
    m_sinceBatch.restart();
    QList<Entry> batch;
    batch.swap(m_entries);
    m_stopped = !m_sink(std::move(batch));
    return !m_stopped;
}
