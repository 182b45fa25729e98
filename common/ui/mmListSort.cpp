/*
 * Sorts a keyed list view by one column. First every row's text is read into a comparable value, a
 * number, a time in milliseconds or a collation key. Then the row numbers are sorted on those
 * values and handed to the model's Reorder. Reading happens before any move, so one unreadable row
 * leaves the order untouched.
 */
#include "common/ui/mmListSort.h"

#include "common/ui/KeyedListModel.h"
#include "common/ui/KeyedListView.h"

#include <QCollator>
#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <numeric>
#include <variant>

namespace mmListSort {
namespace {

QStringList dateTimeFormats(const QLocale& locale)
{
    const QString date = locale.dateFormat(QLocale::ShortFormat);
    const QString time = locale.timeFormat(QLocale::ShortFormat);
    const QString longTime = locale.timeFormat(QLocale::LongFormat);
    // The formats are tried in this order; the first one that parses the text decides the value.
    return {locale.dateTimeFormat(QLocale::ShortFormat), date + QLatin1Char(' ') + time,
            date + QLatin1Char(' ') + longTime, locale.dateTimeFormat(QLocale::LongFormat), date,
            locale.dateFormat(QLocale::LongFormat)};
}

// Two-digit years read as the shell's calendar window does: 00-29 are 2000-2029.
QDateTime windowedYear(QDateTime value, const QString& format)
{
    // Qt reads a two-digit year in the 1900s. Example: year 25 parses as 1925 and becomes 2025,
    // while 35 stays 1935.
    if (format.contains(QLatin1String("yy")) && !format.contains(QLatin1String("yyyy")) && value.date().year() < 1930)
        value = value.addYears(100);
    return value;
}

bool readDate(const QString& text, double* value)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    // The system locale is tried first, then the C locale, for texts written in neither the user's
    // format nor by the locale.
    for (const QLocale& locale : {QLocale::system(), QLocale::c()}) {
        for (const QString& format : dateTimeFormats(locale)) {
            QDateTime parsed = locale.toDateTime(trimmed, format);
            if (parsed.isValid()) {
                *value = double(windowedYear(parsed, format).toMSecsSinceEpoch());
                return true;
            }
        }
    }
    // ISO 8601 text is accepted last, when no locale format fits.
    const QDateTime iso = QDateTime::fromString(trimmed, Qt::ISODate);
    if (iso.isValid())
        *value = double(iso.toMSecsSinceEpoch());
    return iso.isValid();
}

bool readNumber(const QString& text, double* value)
{
    QString trimmed = text.trimmed();
    // Example: "$ 12.50" becomes "12.50" before it is read.
    if (trimmed.startsWith(QLatin1Char('$')))
        trimmed = trimmed.mid(1).trimmed();
    bool ok = false;
    *value = QLocale::system().toDouble(trimmed, &ok);
    if (!ok)
        *value = QLocale::c().toDouble(trimmed, &ok);
    return ok;
}

using SortValue = std::variant<double, QCollatorSortKey>;

bool readAll(const KeyedListModel& items, int column, int kind, QList<SortValue>& values, QString* error)
{
    QCollator collator(QLocale::system());
    // Case-insensitive collation together with case folding makes texts that differ only in case
    // compare equal, so they keep their order.
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    values.reserve(items.Count());
    for (int row = 0; row < items.Count(); ++row) {
        const QString text = items.Text(row, column);
        if (kind == SortText) {
            values.append(collator.sortKey(text.toCaseFolded()));
            continue;
        }
        double value = 0;
        if (!(kind == SortDate ? readDate(text, &value) : readNumber(text, &value))) {
            if (error)
                *error = QStringLiteral("Type mismatch: \"%1\" in row %2 is not a %3")
                             .arg(text)
                             .arg(row + 1)
                             .arg(kind == SortDate ? QStringLiteral("date") : QStringLiteral("number"));
            // Reading stops at the first unreadable row; the caller drops the values read so far
            // and moves nothing.
            return false;
        }
        values.append(value);
    }
    return true;
}

int compareValues(const SortValue& a, const SortValue& b)
{
    if (const double* x = std::get_if<double>(&a)) {
        // Both values have the same alternative, because readAll reads every row of a column as
        // the same kind.
        const double y = std::get<double>(b);
        return *x < y ? -1 : (*x > y ? 1 : 0);
    }
    return std::get<QCollatorSortKey>(a).compare(std::get<QCollatorSortKey>(b));
}

} // namespace

bool SortColumn(KeyedListView& list, int column, int kind, int order, QString* error)
{
    list.SetSortState(column, order);
    // The sort state is stored even for an unknown kind, though no rows move.
    if (kind != SortDate && kind != SortNumber && kind != SortText)
        return true;
    KeyedListModel& items = list.ListItems();
    QList<SortValue> values;
    if (!readAll(items, column, kind, values, error))
        return false;
    QList<int> rows(items.Count());
    std::iota(rows.begin(), rows.end(), 0);
    // Multiplying the comparison by the sign reverses it for descending. stable_sort keeps rows
    // with equal values in their old order both ways.
    const int sign = order == SortDescending ? -1 : 1;
    // The values were read once; sorting them is quick even for a long list.
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return sign * compareValues(values[a], values[b]) < 0; });
    // rows[i] is the old row that comes to place i, the order Reorder expects.
    items.Reorder(rows);
    return true;
}

} // namespace mmListSort
