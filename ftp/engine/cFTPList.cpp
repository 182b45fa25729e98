#include "ftp/engine/cFTPList.h"

#include "ftp/engine/FtpListDate.h"
#include "ftp/engine/mFTPMain.h"

#include <QLocale>

#include <algorithm>
#include <cstring>

namespace {

// The user's short dates and times, each put in words once per process: listings of a million
// lines repeat a few thousand days and at most 86400 times of day. Flat tables, as a hash
// lookup per line costs more than the rest of the line.
class DateTexts {
public:
    static DateTexts& instance()
    {
        static DateTexts texts;
        return texts;
    }

    void prepare()
    {
        const QLocale locale = QLocale::system();
        if (locale.name() == m_localeName && !m_days.empty())
            return;
        m_localeName = locale.name();
        m_days.assign(kDays, QString());
        m_times.assign(86400, QString());
    }

    QString text(const QDate& date, const QTime& time)
    {
        const qint64 day = date.toJulianDay() - kFirstDay;
        const int second = time.msecsSinceStartOfDay() / 1000;
        if (day < 0 || day >= kDays)
            return shortText(date) + QLatin1Char(' ') + shortText(time);
        QString& dayText = m_days[size_t(day)];
        if (dayText.isNull())
            dayText = shortText(date);
        QString& timeText = m_times[size_t(second)];
        if (timeText.isNull())
            timeText = shortText(time);
        QString joined;
        joined.reserve(dayText.size() + 1 + timeText.size());
        joined.append(dayText).append(QLatin1Char(' ')).append(timeText);
        return joined;
    }

private:
    static constexpr qint64 kFirstDay = 2415021; // 1 January 1900
    static constexpr qint64 kDays = 256 * 366;

    static QString shortText(const QDate& date) { return QLocale::system().toString(date, QLocale::ShortFormat); }
    static QString shortText(const QTime& time) { return QLocale::system().toString(time, QLocale::ShortFormat); }

    QString m_localeName;
    std::vector<QString> m_days;
    std::vector<QString> m_times;
};

} // namespace

void cFTPList::SetFTPFileList(QString& listing)
{
    QByteArray bytes = listing.toUtf8();
    listing.clear();
    parse(bytes);
}

void cFTPList::SetFTPFileList(QByteArray& listing)
{
    QByteArray bytes = std::move(listing);
    listing.clear();
    parse(bytes);
}

void cFTPList::parse(QByteArray& text)
{
    m_text = std::move(text);
    if (m_text.size() > kMaxText)
        m_text.truncate(kMaxText);
    m_written = 0;
    m_entries.clear();
    m_lastAttr = {};
    m_currentYear = QDate::currentDate().year();
    // "##,##0" groups even where the locale leaves grouping out.
    m_groupSeparator = QLocale::system().groupSeparator();
    DateTexts::instance().prepare();
    // Names are moved down over the text already read, so the buffer is written in place.
    char* const base = m_text.data();
    const char* const end = base + m_text.size();
    qsizetype lines = 0;
    for (const char* p = base; (p = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)))); ++p)
        ++lines;
    // The shortest line a layout accepts has seven characters and its line end.
    m_entries.reserve(size_t(std::min(lines + 1, m_text.size() / 8 + 1)));
    Fields fields;
    const char* line = base;
    while (line < end) {
        // Lines end with "\r\n" or a bare line feed.
        const char* feed = static_cast<const char*>(std::memchr(line, '\n', size_t(end - line)));
        const char* next = feed ? feed + 1 : end;
        const char* lineEnd = feed ? feed : end;
        if (lineEnd > line && lineEnd[-1] == '\r')
            --lineEnd;
        if (lineEnd > line) {
            splitFields(line, lineEnd, fields);
            parseLine(fields, lineEnd);
        }
        line = next;
    }
    m_text.truncate(m_written);
    m_text.squeeze();
    m_fileNumb = int(m_entries.size());
}

namespace {

// Eight bytes at a time: listings pad their columns with long runs of blanks.
constexpr quint64 kBlanks = 0x2020202020202020ULL;

quint64 load8(const char* p)
{
    quint64 word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

const char* pastBlanks(const char* p, const char* end)
{
    while (end - p >= 8 && load8(p) == kBlanks)
        p += 8;
    while (p < end && *p == ' ')
        ++p;
    return p;
}

} // namespace

// A line cut at blanks, a run of blanks counting as one; a blank at either end leaves an empty
// field there.
void cFTPList::splitFields(const char* line, const char* end, Fields& fields)
{
    fields.count = 0;
    const char* start = line;
    for (;;) {
        const char* blank = start;
        while (blank < end && *blank != ' ')
            ++blank;
        fields.field[fields.count++] = QByteArrayView(start, blank - start);
        if (blank == end || fields.count == kMaxFields)
            return;
        start = pastBlanks(blank, end);
    }
}

bool cFTPList::parseLine(const Fields& fields, const char* lineEnd)
{
    if (fields.count < 4 || fields.field[0].isEmpty())
        return false;
    const char first = fields.field[0].front();
    return first >= '0' && first <= '9' ? parseWindowsLine(fields, lineEnd) : parseUnixLine(fields, lineEnd);
}

// "." and ".." never; other names beginning with "." only when hidden files are shown.
bool cFTPList::isListed(const char* from, const char* to) const
{
    if (from >= to)
        return false;
    if (*from != '.')
        return true;
    const qsizetype length = to - from;
    const bool dots = length == 1 || (length == 2 && from[1] == '.');
    return !dots && m_showHidden;
}

namespace {

bool isAmPm(QByteArrayView field)
{
    return field.compare("AM", Qt::CaseInsensitive) == 0 || field.compare("PM", Qt::CaseInsensitive) == 0;
}

// A DOS size: digits, maybe grouped by "," or "." in threes ("9,730", "1.234.567"); the plain
// digits go to digits.
bool dosSize(QByteArrayView field, QByteArray& digits)
{
    digits.clear();
    qsizetype sinceSeparator = 0;
    bool grouped = false;
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c >= '0' && c <= '9') {
            digits += c;
            ++sinceSeparator;
        } else if ((c == ',' || c == '.') && i > 0 && (!grouped || sinceSeparator == 3)) {
            grouped = true;
            sinceSeparator = 0;
        } else {
            return false;
        }
    }
    return !digits.isEmpty() && (!grouped || sinceSeparator == 3);
}

// The size field of a Unix line: plain digits, digits grouped in threes ("1,234"), or a size too
// wide for its column run into the group name before it ("staff1234567", only where the field
// may be the group's). Anything else is kept as the server wrote it.
QByteArray unixSize(QByteArrayView field, bool mayHoldGroup)
{
    QByteArray digits;
    if (dosSize(field, digits))
        return digits;
    qsizetype from = field.size();
    while (from > 0 && field[from - 1] >= '0' && field[from - 1] <= '9')
        --from;
    const char first = field.isEmpty() ? 0 : field.front();
    const bool group = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');
    if (mayHoldGroup && group && from < field.size())
        return field.sliced(from).toByteArray();
    return field.toByteArray();
}

} // namespace

// "01-15-03  10:30AM       <DIR>          pub", "01-15-2003  22:31         1234 a  b.txt", and
// as Windows' own dir writes them: "2002-09-02  19:06             9,730 name",
// "09/02/2002  07:06 PM    <DIR>          folder".
bool cFTPList::parseWindowsLine(const Fields& fields, const char* lineEnd)
{
    const QByteArrayView* f = fields.field;
    // The hour's AM or PM may stand in a field of its own.
    const int sizeAt = isAmPm(f[2]) ? 3 : 2;
    if (fields.count <= sizeAt)
        return false;
    const QByteArrayView time = sizeAt == 3 ? QByteArrayView(f[1].data(), f[2].data() + f[2].size() - f[1].data()) : f[1];
    const FtpListDate::Stamp stamp = FtpListDate::windowsDate(f[0], time);
    if (!stamp.isValid())
        return false;
    const QByteArrayView sizeField = f[sizeAt];
    const bool folder = sizeField == "<DIR>";
    QByteArray digits;
    if (!folder && !dosSize(sizeField, digits))
        return false;
    // A size stands right before the name, one blank between; <DIR> is padded to the column
    // where sizes end, so a folder name starts there or after the blanks, whichever is first.
    const char* name = sizeField.data() + sizeField.size() + 1;
    if (folder) {
        const char* blanksEnd = sizeAt + 1 < fields.count ? f[sizeAt + 1].data() : lineEnd;
        const char* column = time.data() + time.size() + (sizeAt == 3 ? 19 : 22);
        name = column > name && column < blanksEnd ? column : blanksEnd;
    }
    if (name >= lineEnd || !isListed(name, lineEnd))
        return false;
    Record record;
    record.folder = folder;
    keepDate(record, stamp, f[0], time);
    if (!folder)
        keepSize(record, digits);
    keepName(record, name, lineEnd, false);
    m_entries.push_back(record);
    return true;
}

// "drwxr-xr-x 2 owner group 512 Jan 15 10:30 pub", with or without a group, owners and groups
// with blanks, a size run into the group ("group1234567"), the dates FtpListDate reads; and
// NetWare's "d [R----F--] supervisor 512 Jan 16 18:53 login", whose rights stand in brackets
// after the type. The date is found by its shape; the size stands right before it and the name
// one blank after it.
bool cFTPList::parseUnixLine(const Fields& fields, const char* lineEnd)
{
    const QByteArrayView* f = fields.field;
    static constexpr QByteArrayView kTypes = "-dlbcpsD";
    const bool netWare = f[0].size() == 1 && f[1].startsWith('[') && f[1].endsWith(']');
    if ((f[0].size() < 10 && !netWare) || !kTypes.contains(f[0].front()))
        return false;
    FtpListDate::UnixField date;
    int at = netWare ? 3 : 2;
    for (; at < fields.count - 1; ++at) {
        date = FtpListDate::findUnixDate(f + at, fields.count - at, m_currentYear);
        if (date.count)
            break;
    }
    if (!date.count)
        return false;
    const QByteArrayView last = f[at + date.count - 1];
    // NetWare pads its name column; Unix names may begin with a blank.
    const char* name = netWare ? pastBlanks(last.data() + last.size(), lineEnd) : last.data() + last.size() + 1;
    if (name >= lineEnd || !isListed(name, lineEnd))
        return false;
    // Read before the texts are kept: keeping one writes over the bytes of the line already read.
    const char type = f[0].front();
    const QByteArrayView attr = netWare ? QByteArrayView(f[0].data(), f[1].data() + f[1].size() - f[0].data()) : f[0];
    const QByteArray size = unixSize(f[at - 1], at - 1 > (netWare ? 2 : 1));
    Record record;
    record.folder = type == 'd';
    // Texts are kept in the order they stand in the line. Listings repeat a handful of
    // permission texts; equal ones share one run.
    if (attr != bytes(m_lastAttr))
        m_lastAttr = keepText(attr);
    record.attr = m_lastAttr;
    if (!record.folder)
        keepSize(record, size);
    keepDate(record, date.stamp, f[at], last);
    keepName(record, name, lineEnd, type == 'l');
    m_entries.push_back(record);
    return true;
}

void cFTPList::keepSize(Record& record, QByteArrayView field)
{
    qsizetype digits = 0;
    while (digits < field.size() && field[digits] >= '0' && field[digits] <= '9')
        ++digits;
    // Not a plain number: shown as the server wrote it.
    if (digits == 0 || digits != field.size() || digits > 18) {
        record.sizeText = keepText(field);
        return;
    }
    qint64 size = 0;
    for (char c : field)
        size = size * 10 + (c - '0');
    record.size = size;
}

void cFTPList::keepDate(Record& record, const FtpListDate::Stamp& stamp, QByteArrayView first, QByteArrayView last)
{
    if (stamp.isValid()) {
        record.day = qint32(stamp.date.toJulianDay());
        record.second = stamp.time.msecsSinceStartOfDay() / 1000;
        return;
    }
    record.dateText = compactSpan(first.data(), last.data() + last.size());
}

namespace {

// Where " -> " starts, or -1; found by its rare ">" rather than by a general search.
qsizetype arrowIn(QByteArrayView text)
{
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    for (const char* p = begin + 2; p < end - 1; ++p) {
        p = static_cast<const char*>(std::memchr(p, '>', size_t(end - 1 - p)));
        if (!p)
            return -1;
        if (p[-2] == ' ' && p[-1] == '-' && p[1] == ' ')
            return p - 2 - begin;
    }
    return -1;
}

} // namespace

void cFTPList::keepName(Record& record, const char* from, const char* to, bool link)
{
    record.name = keepText(QByteArrayView(from, to - from));
    if (!link)
        return;
    const QByteArrayView name = bytes(record.name);
    const qsizetype arrow = arrowIn(name);
    if (arrow < 0)
        return;
    QByteArrayView target = name.sliced(arrow + 4);
    const qsizetype further = arrowIn(target);
    if (further >= 0)
        target.truncate(further);
    record.link = {quint32(record.name.offset + arrow + 4), quint32(target.size())};
    record.name.length = quint32(arrow);
}

// The bytes from..to moved down to the write position, each run of blanks kept as one blank.
// The write position never passes the bytes still to be read, so the copy runs forward.
cFTPList::Text cFTPList::compactSpan(const char* from, const char* to)
{
    char* const base = m_text.data();
    const Text run{quint32(m_written), 0};
    char* out = base + m_written;
    while (from < to) {
        const char c = *from++;
        *out++ = c;
        if (c == ' ') {
            while (from < to && *from == ' ')
                ++from;
        }
    }
    m_written = out - base;
    return {run.offset, quint32(m_written - run.offset)};
}

cFTPList::Text cFTPList::keepText(QByteArrayView bytes)
{
    const Text run{quint32(m_written), quint32(bytes.size())};
    std::memmove(m_text.data() + m_written, bytes.data(), size_t(bytes.size()));
    m_written += bytes.size();
    return run;
}

// Texts set after parsing go at the end of the buffer.
cFTPList::Text cFTPList::appendText(const QString& value)
{
    return appendBytes(value.toUtf8());
}

cFTPList::Text cFTPList::appendBytes(QByteArrayView bytes)
{
    if (m_text.size() + bytes.size() > kMaxText)
        return {};
    const Text run{quint32(m_text.size()), quint32(bytes.size())};
    m_text.append(bytes.data(), bytes.size());
    return run;
}

QByteArrayView cFTPList::bytes(Text run) const
{
    return QByteArrayView(m_text.constData() + run.offset, run.length);
}

QString cFTPList::text(Text run) const
{
    return QString::fromUtf8(bytes(run));
}

const cFTPList::Record& cFTPList::entry(int index) const
{
    static const Record none;
    if (index < 0 || index >= m_fileNumb || size_t(index) >= m_entries.size())
        return none;
    return m_entries[size_t(index)];
}

cFTPList::Record* cFTPList::writable(int index)
{
    if (index < 0 || index >= m_fileNumb)
        return nullptr;
    if (size_t(index) >= m_entries.size())
        m_entries.resize(size_t(index) + 1);
    return &m_entries[size_t(index)];
}

TFILE cFTPList::Entry(int index) const
{
    return {FileName(index), FileSize(index), FileAttr(index), FileLink(index), FileDate(index), IsFolder(index)};
}

QString cFTPList::FileName(int index) const
{
    return text(entry(index).name);
}

QString cFTPList::FileLink(int index) const
{
    return text(entry(index).link);
}

QString cFTPList::FileAttr(int index) const
{
    return text(entry(index).attr);
}

QString cFTPList::FileDate(int index) const
{
    const Record& file = entry(index);
    if (file.day == 0)
        return text(file.dateText);
    return DateTexts::instance().text(QDate::fromJulianDay(file.day), QTime::fromMSecsSinceStartOfDay(file.second * 1000));
}

QString cFTPList::FileSize(int index) const
{
    const Record& file = entry(index);
    if (file.size < 0)
        return text(file.sizeText);
    const QString number = QString::number(file.size);
    QString grouped;
    grouped.reserve(number.size() + number.size() / 3 * m_groupSeparator.size());
    for (qsizetype i = 0; i < number.size(); ++i) {
        if (i > 0 && (number.size() - i) % 3 == 0)
            grouped += m_groupSeparator;
        grouped += number[i];
    }
    return grouped;
}

void cFTPList::AddEntry(const Item& item)
{
    if (m_entries.empty()) {
        m_groupSeparator = QLocale::system().groupSeparator();
        DateTexts::instance().prepare();
    }
    m_entries.resize(size_t(m_fileNumb));
    Record record;
    record.name = appendBytes(item.name);
    if (!item.link.isEmpty())
        record.link = appendBytes(item.link);
    record.attr = appendBytes(item.attr.toUtf8());
    record.folder = item.folder;
    if (!item.folder)
        record.size = item.size;
    if (item.modified.isValid()) {
        record.day = qint32(item.modified.date().toJulianDay());
        record.second = item.modified.time().msecsSinceStartOfDay() / 1000;
    }
    m_entries.push_back(record);
    m_fileNumb = int(m_entries.size());
}

void cFTPList::SetFileNumb(int count)
{
    m_fileNumb = std::max(0, count);
}

void cFTPList::SetFileName(int index, const QString& value)
{
    if (Record* file = writable(index))
        file->name = appendText(value);
}

void cFTPList::SetFileDate(int index, const QString& value)
{
    if (Record* file = writable(index)) {
        file->day = 0;
        file->dateText = appendText(value);
    }
}

void cFTPList::SetFileSize(int index, const QString& value)
{
    if (Record* file = writable(index)) {
        file->size = -1;
        file->sizeText = appendText(value);
    }
}

void cFTPList::SetFileAttr(int index, const QString& value)
{
    if (Record* file = writable(index))
        file->attr = appendText(value);
}

void cFTPList::SetFileLink(int index, const QString& value)
{
    if (Record* file = writable(index))
        file->link = appendText(value);
}

void cFTPList::SetIsFolder(int index, bool value)
{
    if (Record* file = writable(index))
        file->folder = value;
}

QString cFTPList::Path(int index) const
{
    const Record& file = entry(index);
    if (file.folder && file.link.length > 0)
        return mFTPMain::NormalizePath(m_folder + text(file.link) + QLatin1Char('/'));
    if (file.folder)
        return m_folder + text(file.name) + QLatin1Char('/');
    return m_folder + text(file.name);
}
