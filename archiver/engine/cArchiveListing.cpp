#include "archiver/engine/cArchiveListing.h"

#include <QLocale>

#include <ctime>

namespace {

// Small enough that the first rows show at once, large enough that 100,000 entries are few
// events; a slow archive still hands over what it has every so often.
constexpr qsizetype FirstBatch = 256;
constexpr qsizetype BatchSize = 4096;
constexpr qint64 BatchEveryMs = 100;

// "aa/bb/cc" or "aa:bb:cc", each value in two digits: written for every member of a listing.
QString threeFields(int a, int b, int c, char separator)
{
    const char text[8] = {char('0' + a / 10 % 10), char('0' + a % 10), separator,
                          char('0' + b / 10 % 10), char('0' + b % 10), separator,
                          char('0' + c / 10 % 10), char('0' + c % 10)};
    return QString::fromLatin1(text, 8);
}

} // namespace

QString cArchiveListing::GroupedSize(quint64 value)
{
    static const QLocale english(QLocale::English);
    return value == 0 ? QString() : english.toString(value);
}

QString cArchiveListing::DosDateText(quint16 date)
{
    return threeFields(((date >> 9) + 1980) % 100, (date >> 5) & 15, date & 31, '/');
}

QString cArchiveListing::DosTimeText(quint16 time)
{
    return threeFields(time >> 11, (time >> 5) & 63, (time & 31) * 2, ':');
}

QString cArchiveListing::CrcText(quint32 crc, int digits)
{
    return QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0')).toUpper().right(digits);
}

void cArchiveListing::setTimeTexts(qint64 time, Entry& entry)
{
    // localtime_r, not QDateTime: that reads the zone again (a stat) for every member.
    const std::time_t seconds = std::time_t(time);
    std::tm local {};
    if (!::localtime_r(&seconds, &local))
        return;
    entry.FileDate = threeFields((local.tm_year % 100 + 100) % 100, local.tm_mon + 1, local.tm_mday, '/');
    entry.FILETIME = threeFields(local.tm_hour, local.tm_min, local.tm_sec, ':');
}

void cArchiveListing::beginReading(Sink sink)
{
    ::tzset();   // the zone as it is now, for the whole listing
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
