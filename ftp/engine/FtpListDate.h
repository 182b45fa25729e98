#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QTime>

// The dates FTP listings carry: "01-15-03 10:30AM", "2002-09-02 19:06", "02.09.2002 19:06" in
// Windows listings, "Jan 15 10:30", "Jan 15 2003", "2005-06-07 21:22" or "09-26 2000" in Unix
// ones, with the variants of other ls versions and locales. Read from the listing's bytes, as the
// parser keeps them.
namespace FtpListDate {

// A listing's date and time, kept apart: a local date-time would ask the time zone every time.
struct Stamp {
    QDate date;
    QTime time;
    bool isValid() const { return date.isValid() && time.isValid(); }
};
// A Windows line's date and time ("01-15-03", "1/15/2003", "2002-09-02", "02.09.2002"; "10:30AM",
// "10:30 PM", "22:30"); invalid when the two fields are not one.
Stamp windowsDate(QByteArrayView date, QByteArrayView time);

// A date of a Unix line starting at fields[0] (a date without a year falls in currentYear, asked
// of the clock once per listing): "Jan 15 10:30" and "Jan 15 2003", BSD's "Jan 15 10:30:00 2003",
// the day first ("15 Jan 10:30", "15. Jan 2003"), the month as "3月", the ISO "2005-06-07 21:22"
// (with seconds, their fraction and a zone as ls --full-time writes them) and the numeric
// "09-26 2000" or "09-26 13:45". `count` is the number of fields it spans, 0 when none starts
// there. A date of the right shape whose day the calendar does not have ("Feb 30 2003") still
// counts; its stamp is invalid.
struct UnixField {
    int count = 0;
    Stamp stamp;
};
UnixField findUnixDate(const QByteArrayView* fields, int available, int currentYear);

} // namespace FtpListDate
