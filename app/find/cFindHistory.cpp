/*
 * Keeps recent find criteria in the user's settings, one compact JSON string for each registry
 * value Search1, Search2 and so on, under the Find key of the application root. ToText and
 * FromText convert between criteria and that JSON. Load reads the slots in order and skips empty
 * ones. Remember puts a search first, drops its earlier copies, trims the list to Kept and
 * rewrites every slot. Describe gives a short summary of a search.
 */
#include "app/find/cFindHistory.h"

#include "app/mSettings.h"
#include "common/cRegistry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

using platform::registry::HKEY_CURRENT_USER;
using platform::registry::REG_SZ;

namespace {

QString historyKey()
{
    return QString::fromLatin1(mSettings::RootKey) + QStringLiteral("Find");
}

QString valueName(int index)
{
    // Slots are counted from 1: index 0 is Search1.
    return QStringLiteral("Search%1").arg(index + 1);
}

void putOptional(QJsonObject& json, const char* key, const std::optional<qint64>& value)
{
    // An unset limit writes no key, which FromText reads back as unset.
    if (value)
        json.insert(QLatin1String(key), double(*value));
}

std::optional<qint64> optionalOf(const QJsonObject& json, const char* key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    // A missing key or a value that is not a number gives no limit.
    return value.isDouble() ? std::optional<qint64>(qint64(value.toDouble())) : std::nullopt;
}

} // namespace

QString cFindHistory::ToText(const FindCriteria& c)
{
    QJsonObject json{{"folders", QJsonArray::fromStringList(c.Folders)}, {"names", c.Names}, {"namesRegex", c.NamesRegex},
                     {"text", c.Text}, {"textRegex", c.TextRegex}, {"case", c.CaseSensitive}, {"words", c.WholeWords},
                     {"encoding", int(c.Encoding)}, {"binary", c.SearchBinary}, {"kind", int(c.Kind)},
                     {"links", c.FollowLinks}, {"archives", c.SearchArchives}, {"oneFs", c.OneFileSystem},
                     {"skipHidden", c.SkipHidden}, {"depth", c.MaxDepth}};
    putOptional(json, "minSize", c.MinSize);
    putOptional(json, "maxSize", c.MaxSize);
    putOptional(json, "after", c.ModifiedAfter);
    putOptional(json, "before", c.ModifiedBefore);
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

FindCriteria cFindHistory::FromText(const QString& text)
{
    // Text that is not a JSON object gives an empty object, and every field then takes its
    // default.
    const QJsonObject json = QJsonDocument::fromJson(text.toUtf8()).object();
    FindCriteria c;
    for (const QJsonValue& folder : json.value(QLatin1String("folders")).toArray())
        c.Folders.append(folder.toString());
    c.Names = json.value(QLatin1String("names")).toString();
    c.NamesRegex = json.value(QLatin1String("namesRegex")).toBool();
    c.Text = json.value(QLatin1String("text")).toString();
    c.TextRegex = json.value(QLatin1String("textRegex")).toBool();
    c.CaseSensitive = json.value(QLatin1String("case")).toBool();
    c.WholeWords = json.value(QLatin1String("words")).toBool();
    // Stored enum numbers are clamped into range, so a kind of 7 becomes 2 and a negative one 0.
    c.Encoding = TextEncoding(std::clamp(json.value(QLatin1String("encoding")).toInt(), 0, 3));
    c.SearchBinary = json.value(QLatin1String("binary")).toBool();
    c.Kind = FindKind(std::clamp(json.value(QLatin1String("kind")).toInt(), 0, 2));
    c.FollowLinks = json.value(QLatin1String("links")).toBool();
    c.SearchArchives = json.value(QLatin1String("archives")).toBool();
    // Without a stored value, staying on one file system and skipping hidden files default to on,
    // and depth to -1.
    c.OneFileSystem = json.value(QLatin1String("oneFs")).toBool(true);
    c.SkipHidden = json.value(QLatin1String("skipHidden")).toBool(true);
    c.MaxDepth = json.value(QLatin1String("depth")).toInt(-1);
    c.MinSize = optionalOf(json, "minSize");
    c.MaxSize = optionalOf(json, "maxSize");
    c.ModifiedAfter = optionalOf(json, "after");
    c.ModifiedBefore = optionalOf(json, "before");
    return c;
}

QList<FindCriteria> cFindHistory::Load()
{
    QList<FindCriteria> list;
    cRegistry reg;
    for (int i = 0; i < Kept; ++i) {
        const QString text = mSettings::ReadValue(reg, HKEY_CURRENT_USER, historyKey(), valueName(i), REG_SZ, QString()).toString();
        // An empty slot is skipped, so the list can be shorter than Kept and keeps the order of
        // the slots.
        if (!text.isEmpty())
            list.append(FromText(text));
    }
    return list;
}

QList<FindCriteria> cFindHistory::Remember(const FindCriteria& criteria)
{
    QList<FindCriteria> list = Load();
    const QString text = ToText(criteria);
    // Two searches are the same when their JSON text is equal, so repeating a search moves it to
    // the front instead of adding a copy.
    list.removeIf([&](const FindCriteria& earlier) { return ToText(earlier) == text; });
    list.prepend(criteria);
    while (list.size() > Kept)
        list.removeLast();
    cRegistry reg;
    // Every slot is written and unused ones get an empty string, so older entries do not linger
    // after the list shrinks; Load skips those empty slots.
    for (int i = 0; i < Kept; ++i)
        mSettings::WriteValue(reg, HKEY_CURRENT_USER, historyKey(), valueName(i), REG_SZ,
                              i < list.size() ? ToText(list.at(i)) : QString());
    return list;
}

QString cFindHistory::Describe(const FindCriteria& c, bool folders)
{
    // With no name pattern the summary starts with "*"; names "*.txt" and text foo in /a and /b
    // give *.txt containing "foo" in /a; /b.
    QString text = c.Names.isEmpty() ? QStringLiteral("*") : c.Names;
    if (!c.Text.isEmpty())
        text += QStringLiteral(" containing \"%1\"").arg(c.Text);
    return folders ? text + QStringLiteral(" in ") + c.Folders.join(QStringLiteral("; ")) : text;
}
