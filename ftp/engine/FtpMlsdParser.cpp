#include "ftp/engine/FtpMlsdParser.h"

#include "ftp/engine/cFTPList.h"

#include <QByteArrayView>
#include <QDateTime>

#include <optional>

namespace {

// The facts of one line that we use; empty views where the line has none.
struct Facts {
    QByteArrayView type;
    QByteArrayView size;
    QByteArrayView modify;
    QByteArrayView perm;
    QByteArrayView mode;
};

bool named(QByteArrayView name, QByteArrayView wanted)
{
    return name.compare(wanted, Qt::CaseInsensitive) == 0;
}

// "fact=value;" pieces, the last one's ";" may be missing; false when a piece has no name.
bool readFacts(QByteArrayView text, Facts& facts)
{
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = text.indexOf(';', at);
        if (end < 0)
            end = text.size();
        const QByteArrayView fact = text.sliced(at, end - at);
        at = end + 1;
        if (fact.isEmpty())
            continue;
        const qsizetype equals = fact.indexOf('=');
        if (equals <= 0)
            return false;
        const QByteArrayView name = fact.first(equals);
        const QByteArrayView value = fact.sliced(equals + 1);
        if (named(name, "type"))
            facts.type = value;
        else if (named(name, "size"))
            facts.size = value;
        else if (named(name, "modify"))
            facts.modify = value;
        else if (named(name, "perm"))
            facts.perm = value;
        else if (named(name, "UNIX.mode"))
            facts.mode = value;
    }
    return true;
}

std::optional<qint64> number(QByteArrayView digits, int maxDigits)
{
    if (digits.isEmpty() || digits.size() > maxDigits)
        return std::nullopt;
    qint64 value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// "YYYYMMDDHHMMSS" with an optional fraction, in UTC; invalid when it is not one.
QDateTime modifiedTime(QByteArrayView text)
{
    const qsizetype point = text.indexOf('.');
    const QByteArrayView whole = point < 0 ? text : text.first(point);
    if (whole.size() != 14 || !number(whole, 14))
        return {};
    auto part = [&](int from, int length) { return int(*number(whole.sliced(from, length), length)); };
    const QDate date(part(0, 4), part(4, 2), part(6, 2));
    const QTime time(part(8, 2), part(10, 2), part(12, 2));
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, Qt::UTC).toLocalTime();
}

// "0644", "100755", Python's "0o644": the permission bits as ls writes them after the type.
QString modeText(QByteArrayView text, char type)
{
    if (text.startsWith("0o") || text.startsWith("0O"))
        text = text.sliced(2);
    if (text.isEmpty() || text.size() > 7)
        return {};
    uint mode = 0;
    for (const char c : text) {
        if (c < '0' || c > '7')
            return {};
        mode = mode * 8 + uint(c - '0');
    }
    QString attr(10, QLatin1Char('-'));
    attr[0] = QLatin1Char(type);
    static const char kRights[] = "rwxrwxrwx";
    for (int bit = 0; bit < 9; ++bit) {
        if (mode & (0400u >> bit))
            attr[bit + 1] = QLatin1Char(kRights[bit]);
    }
    // Set-user, set-group and sticky bits take the place of the executable bits.
    const struct { uint bit; int at; char set; } specials[] = {{04000, 3, 's'}, {02000, 6, 's'}, {01000, 9, 't'}};
    for (const auto& special : specials) {
        if (mode & special.bit)
            attr[special.at] = QLatin1Char(attr[special.at] == QLatin1Char('x') ? special.set : char(special.set - 32));
    }
    return attr;
}

// The entry's name may be written below the folder and named to the server as it is.
bool isListed(QByteArrayView name, bool showHidden)
{
    if (name.isEmpty() || name == "." || name == ".." || name.contains('/') || name.contains('\0'))
        return false;
    return name.front() != '.' || showHidden;
}

// One line into an entry; nothing when it is no entry to list.
std::optional<cFTPList::Item> readLine(QByteArrayView line, bool showHidden)
{
    const qsizetype blank = line.indexOf(' ');
    Facts facts;
    if (blank < 0 || !readFacts(line.first(blank), facts))
        return std::nullopt;
    const QByteArrayView name = line.sliced(blank + 1);
    if (!isListed(name, showHidden))
        return std::nullopt;
    cFTPList::Item item;
    const QByteArrayView type = facts.type;
    if (named(type, "cdir") || named(type, "pdir"))
        return std::nullopt;
    item.folder = named(type, "dir");
    static constexpr QByteArrayView kSlink = "OS.unix=slink";
    const bool link = type.size() >= kSlink.size() && named(type.first(kSlink.size()), kSlink);
    if (link || named(type, "OS.unix=symlink")) {
        // Without a target the link is known by its own name; changing into it tells what it is.
        const qsizetype colon = type.indexOf(':');
        item.link = (colon < 0 || colon + 1 == type.size() ? name : type.sliced(colon + 1)).toByteArray();
    }
    item.name = name.toByteArray();
    item.size = number(facts.size, 18).value_or(-1);
    item.modified = modifiedTime(facts.modify);
    const char typeLetter = item.folder ? 'd' : item.link.isEmpty() ? '-' : 'l';
    item.attr = modeText(facts.mode, typeLetter);
    if (item.attr.isEmpty())
        item.attr = QString::fromUtf8(facts.perm);
    return item;
}

} // namespace

void FtpMlsdParser::Parse(QByteArray& listing, cFTPList& list)
{
    const QByteArray text = std::move(listing);
    listing.clear();
    const QByteArrayView all(text);
    qsizetype at = 0;
    while (at < all.size()) {
        qsizetype feed = all.indexOf('\n', at);
        if (feed < 0)
            feed = all.size();
        QByteArrayView line = all.sliced(at, feed - at);
        at = feed + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        if (const std::optional<cFTPList::Item> item = readLine(line, list.ShowsHidden()))
            list.AddEntry(*item);
    }
}
