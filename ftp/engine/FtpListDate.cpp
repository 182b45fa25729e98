/*
 * Reads listing dates from raw bytes with small parsers, each of which accepts one shape and
 * otherwise answers -1, 0, a zero count or an invalid value. findUnixDate tries the month-name,
 * ISO, day-first and numeric shapes on the fields at one position and returns the first that
 * claims any, with the number of fields it spans. windowsDate joins a Windows day with a clock
 * that may carry AM or PM. All of them read digit runs through number() and times through clock().
 */
#include "ftp/engine/FtpListDate.h"

namespace FtpListDate {

namespace {

// Digits only, 1..maxDigits of them; -1 otherwise.
int number(QByteArrayView text, int maxDigits)
{
    // Empty or too long text fails before any digit is read, so maxDigits also bounds the value:
    // nine digits reach at most 999999999, within int.
    if (text.isEmpty() || text.size() > maxDigits)
        return -1;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// "月", the month sign of an East Asian ls: "3月" is March.
constexpr QByteArrayView kMonthSign = "\xE6\x9C\x88";

int monthNumber(QByteArrayView name)
{
    if (name.endsWith(kMonthSign)) {
        // Only the digits before the sign count, at most two, and they must name a month from 1 to
        // 12; anything else gives 0.
        const int month = number(name.chopped(kMonthSign.size()), 2);
        return month >= 1 && month <= 12 ? month : 0;
    }
    // A trailing dot is allowed on a four-byte name, so "Jan." reads as "Jan".
    if (name.size() == 4 && name.back() == '.')
        name.chop(1);
    if (name.size() != 3)
        return 0;
    // Three ASCII letters folded to lower case and packed, compared against the packed names.
    char32_t key = 0;
    for (char c : name) {
        // Bytes above 127 end the match; OR with 0x20 lowers ASCII capitals, so "JAN" and "jan"
        // give the same key.
        if (static_cast<unsigned char>(c) > 127)
            return 0;
        // For "Jan": 'J' | 0x20 is 'j', and after three steps the key is 'j' << 16 | 'a' << 8 |
        // 'n', the table's first entry, so the month is 1.
        key = key << 8 | char32_t(c | 0x20);
    }
    static constexpr char32_t names[] = {
        U'j' << 16 | U'a' << 8 | U'n', U'f' << 16 | U'e' << 8 | U'b', U'm' << 16 | U'a' << 8 | U'r',
        U'a' << 16 | U'p' << 8 | U'r', U'm' << 16 | U'a' << 8 | U'y', U'j' << 16 | U'u' << 8 | U'n',
        U'j' << 16 | U'u' << 8 | U'l', U'a' << 16 | U'u' << 8 | U'g', U's' << 16 | U'e' << 8 | U'p',
        U'o' << 16 | U'c' << 8 | U't', U'n' << 16 | U'o' << 8 | U'v', U'd' << 16 | U'e' << 8 | U'c',
    };
    for (int i = 0; i < 12; ++i) {
        if (names[i] == key)
            return i + 1;
    }
    return 0;
}

// "10:30", "10:30:15", "10:30AM", "10:30 PM" (the last two only where amPm is allowed).
QTime clock(QByteArrayView text, bool amPm)
{
    // -1 means no suffix; 0 for AM and 1 for PM select the 12-hour conversion below.
    int pm = -1;
    // The size check leaves room for a time before the suffix; "10:30 PM" loses "PM" and then its
    // blank.
    if (amPm && text.size() > 2) {
        const QByteArrayView suffix = text.last(2);
        if (suffix.compare("AM", Qt::CaseInsensitive) == 0)
            pm = 0;
        else if (suffix.compare("PM", Qt::CaseInsensitive) == 0)
            pm = 1;
        if (pm >= 0)
            text = text.chopped(2).trimmed();
    }
    const qsizetype colon = text.indexOf(':');
    if (colon < 0)
        return {};
    int hour = number(text.first(colon), 2);
    QByteArrayView rest = text.sliced(colon + 1);
    int second = 0;
    const qsizetype colon2 = rest.indexOf(':');
    if (colon2 >= 0) {
        QByteArrayView seconds = rest.sliced(colon2 + 1);
        // ls --full-time writes nanoseconds; a listing shows whole seconds.
        if (const qsizetype dot = seconds.indexOf('.'); dot == 2 && number(seconds.sliced(3), 9) >= 0)
            seconds.truncate(dot);
        // The fraction was cut only when it followed exactly two digits and held at most nine, so
        // "15.123456789" reads as 15 seconds; any other dot makes number() fail.
        second = number(seconds, 2);
        rest = rest.first(colon2);
    }
    // Minutes must be exactly two digits: "10:5" is refused even though number() would read it.
    const int minute = rest.size() == 2 ? number(rest, 2) : -1;
    if (hour < 0 || minute < 0 || second < 0)
        return {};
    if (pm >= 0) {
        // With a suffix the hour must be 1..12, so "13:00 PM" is refused.
        if (hour < 1 || hour > 12)
            return {};
        // 12 AM becomes 0 and 12 PM stays 12: 12 % 12 + 12 = 12, 3 PM gives 3 % 12 + 12 = 15, 12
        // AM gives 12 % 12 = 0.
        hour = hour % 12 + (pm ? 12 : 0);
    }
    // Out-of-range values such as hour 25 or second 61 pass number() and give an invalid QTime
    // here.
    return QTime(hour, minute, second);
}

// "01-15-03", "1/15/2003" (month first), "2002-09-02" (year first, as Windows writes it in ISO
// locales) and "02.09.2002" (day first, with dots, as in German locales).
QDate windowsDay(QByteArrayView text)
{
    // A slash wins over a dot and a dot over a dash, so "1/15/2003" splits at '/'.
    const char separator = text.contains('/') ? '/' : text.contains('.') ? '.' : '-';
    const qsizetype first = text.indexOf(separator);
    const qsizetype second = first < 0 ? -1 : text.indexOf(separator, first + 1);
    if (second < 0)
        return {};
    // The third part runs to the end, so a further separator stays inside it and then fails as a
    // year.
    const QByteArrayView parts[3] = {text.first(first), text.sliced(first + 1, second - first - 1), text.sliced(second + 1)};
    // Only a four-digit first part means year first; with dots the order is day, month, year.
    const bool yearFirst = parts[0].size() == 4;
    const QByteArrayView yearText = yearFirst ? parts[0] : parts[2];
    // "02.09.2002": the dots take the month 09 from parts[1] and the day 02 from parts[0];
    // "01-15-03" gives month 01 and day 15.
    const int month = number(separator == '.' || yearFirst ? parts[1] : parts[0], 2);
    const int day = number(separator == '.' ? parts[0] : yearFirst ? parts[2] : parts[1], 2);
    int year = number(yearText, 4);
    if (month < 0 || day < 0 || year < 0 || (yearText.size() != 2 && yearText.size() != 4))
        return {};
    // Two-digit years pivot at 30: "03" is 2003, "85" is 1985.
    if (yearText.size() == 2)
        year += year < 30 ? 2000 : 1900;
    return QDate(year, month, day);
}

struct UnixDate {
    QDate day;
    QTime time;
};

// A time puts the date in currentYear; a year gives midnight. The day is not capped here, and
// QDate makes an impossible day invalid.
UnixDate unixDay(QByteArrayView monthText, QByteArrayView dayText, QByteArrayView timeOrYear, int currentYear)
{
    const int month = monthNumber(monthText);
    const int day = number(dayText, 2);
    if (month == 0 || day < 1)
        return {};
    if (timeOrYear.contains(':')) {
        const QTime time = clock(timeOrYear, false);
        if (!time.isValid())
            return {};
        return {QDate(currentYear, month, day), time};
    }
    const int year = timeOrYear.size() == 4 ? number(timeOrYear, 4) : -1;
    // Years below 1000 fail, so "0099" is not a year.
    if (year < 1000)
        return {};
    return {QDate(year, month, day), QTime(0, 0)};
}

// The year a Unix date gives in place of its time: four digits.
int unixYear(QByteArrayView text)
{
    return text.size() == 4 ? number(text, 4) : -1;
}

// "Jan 15 10:30", "Jan 15 2003": a month name, a day of 1..31 and a time or a year. BSD's ls -T
// writes the time with its seconds and then the year: "Jan 15 10:30:00 2003".
UnixField monthNameDate(const QByteArrayView* f, int available, int currentYear)
{
    if (available < 3 || monthNumber(f[0]) == 0)
        return {};
    const int day = number(f[1], 2);
    // The third field must already be a year or a clock, so a plain number there starts no date.
    if (day < 1 || day > 31 || (unixYear(f[2]) < 1000 && !clock(f[2], false).isValid()))
        return {};
    // Only a time with seconds followed by a four-digit year reads as the BSD form spanning four
    // fields; "Jan 15 10:30 2003" is read as three.
    if (available >= 4 && f[2].count(':') == 2 && unixYear(f[3]) >= 1000) {
        const QDate date(unixYear(f[3]), monthNumber(f[0]), day);
        return {4, {date, clock(f[2], false)}};
    }
    // A day the calendar lacks still claims three fields; only its stamp is invalid.
    const UnixDate date = unixDay(f[0], f[1], f[2], currentYear);
    return {3, {date.day, date.time}};
}

// "15 Jan 10:30", "15. Jan 2003": the day first, as ls writes dates in many European locales.
UnixField dayFirstDate(const QByteArrayView* f, int available, int currentYear)
{
    if (available < 3)
        return {};
    QByteArrayView dayText = f[0];
    // "15." loses its dot, and the trimmed day is what unixDay reads.
    if (dayText.endsWith('.'))
        dayText.chop(1);
    const int day = number(dayText, 2);
    if (day < 1 || day > 31 || monthNumber(f[1]) == 0 || (unixYear(f[2]) < 1000 && !clock(f[2], false).isValid()))
        return {};
    const UnixDate date = unixDay(f[1], dayText, f[2], currentYear);
    return {3, {date.day, date.time}};
}

// A zone written after a time: "+0200", "-0500".
bool isZone(QByteArrayView text)
{
    // A sign and four digits: "+0200" passes, "+02:00" does not.
    return text.size() == 5 && (text[0] == '+' || text[0] == '-') && number(text.sliced(1), 4) >= 0;
}

// "2005-06-07 21:22" (ls --time-style=long-iso), "2005-06-07 21:22:33.123456789 +0200"
// (ls --full-time; the time is kept as the server wrote it).
UnixField isoDate(const QByteArrayView* f, int available)
{
    const QByteArrayView text = f[0];
    // Only the dash positions are checked here; number() checks the digits below.
    if (available < 2 || text.size() != 10 || text[4] != '-' || text[7] != '-')
        return {};
    const int year = number(text.first(4), 4);
    const int month = number(text.sliced(5, 2), 2);
    const int day = number(text.sliced(8, 2), 2);
    const QTime time = clock(f[1], false);
    if (year < 0 || month < 1 || month > 12 || day < 1 || day > 31 || !time.isValid())
        return {};
    // A zone after the time joins the span but is not applied.
    const int count = available >= 3 && isZone(f[2]) ? 3 : 2;
    return {count, {QDate(year, month, day), time}};
}

// "09-26 2000", "09-26 13:45".
UnixField numericDate(const QByteArrayView* f, int available, int currentYear)
{
    const QByteArrayView text = f[0];
    // Exactly "MM-DD": five bytes with the dash third.
    if (available < 2 || text.size() != 5 || text[2] != '-')
        return {};
    const int month = number(text.first(2), 2);
    const int day = number(text.sliced(3), 2);
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return {};
    // A year of 1000 or more wins; otherwise the field must be a clock and the date falls in
    // currentYear.
    const int year = unixYear(f[1]);
    if (year >= 1000)
        return {2, {QDate(year, month, day), QTime(0, 0)}};
    const QTime time = clock(f[1], false);
    if (!time.isValid())
        return {};
    return {2, {QDate(currentYear, month, day), time}};
}

} // namespace

UnixField findUnixDate(const QByteArrayView* fields, int available, int currentYear)
{
    // The first shape with a nonzero count wins; the numeric shape comes last and its result is
    // returned as it is.
    if (const UnixField named = monthNameDate(fields, available, currentYear); named.count)
        return named;
    if (const UnixField iso = isoDate(fields, available); iso.count)
        return iso;
    if (const UnixField dayFirst = dayFirstDate(fields, available, currentYear); dayFirst.count)
        return dayFirst;
    return numericDate(fields, available, currentYear);
}

Stamp windowsDate(QByteArrayView date, QByteArrayView time)
{
    // The two halves are read on their own, and only here may the time carry AM or PM.
    return {windowsDay(date), clock(time, true)};
}

} // namespace FtpListDate
