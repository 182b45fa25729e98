#include "archiver/engine/cArchiveListing.h"

#include "platform/prompt/SystemMessageBox.h"

#include <QDateTime>
#include <QLocale>

namespace {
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

bool cArchiveListing::keepReading()
{
    if (!m_progress || !m_sinceProgress.hasExpired(50))
        return true;
    m_stopped = !m_progress(Count());
    m_sinceProgress.restart();
    return !m_stopped;
}

void cArchiveListing::warnCannotOpen(const QString& file, const QString& kindName)
{
    platform::SystemMessageBox(QStringLiteral("Can not open '") + file + QStringLiteral("' (corrupted archive) !"),
        kindName + QStringLiteral(" Message"), platform::MB_OK | platform::MB_ICONWARNING);
}
