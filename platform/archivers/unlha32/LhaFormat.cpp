/*
 * Reads LHA archives through libarchive and packs, updates and deletes them through LhaWriter. run
 * checks every switch, then reads the member headers itself only to learn whether any name was
 * CP932. That choice is kept in m_cp932Names before any extraction, so enableFormats can set
 * libarchive's header charset. list uses the same header reader and needs no libarchive.
 */
#include "platform/archivers/unlha32/LhaFormat.h"

#include "platform/archivers/unlha32/LhaArchive.h"
#include "platform/archivers/unlha32/LhaWriter.h"

#include <QFile>
#include <QRegularExpression>

#include <archive.h>

#include <algorithm>

namespace arckit {

bool isLhaSwitch(const QString& word)
{
    // "-r2", "-x0", "-+", "-+1" and "-jp9" match, while "-z" or "-r2x" do not.
    static const QRegularExpression pattern(QStringLiteral("^-(\\+[0-9]?|(a|c|f|jp|jf|jso|m|r|x|n|w|p|l|g|t|e)[0-9]*)$"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(word).hasMatch();
}

void LhaFormat::enableFormats(struct archive* reader) const
{
    archive_read_support_format_lha(reader);
    // m_cp932Names is set by run before extracting, so run must come first for the charset to
    // apply.
    if (m_cp932Names)
        archive_read_set_options(reader, "lha:hdrcharset=CP932");
}

namespace {

std::optional<QList<LhaMember>> membersOf(const QString& archive)
{
    QFile file(archive);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file.size();
    const uchar* map = size > 0 ? file.map(0, size) : nullptr;
    if (!map)
        return std::nullopt;
    return readLhaMembers(QByteArray::fromRawData(reinterpret_cast<const char*>(map), qsizetype(size)));
}

} // namespace

std::optional<ArcListing> LhaFormat::list(const QString& archive)
{
    const auto members = membersOf(archive);
    // An archive with no members is treated as unreadable.
    if (!members || members->isEmpty())
        return std::nullopt;
    ArcListing entries;
    for (const LhaMember& m : *members)
        entries << m.entry;
    return entries;
}

int LhaFormat::run(const QByteArray& command, ArcOutput& output)
{
    const ArcCommandLine line = ArcCommandLine::parse(command);
    for (const QString& s : line.switches())
        if (!isLhaSwitch(s))
            return arcerr::IllegalCommand;
    if (line.words().size() < 2)
        return arcerr::IllegalCommand;
    const QString action = line.words().first().toLower();
    const QString archive = line.words().at(1);
    const ArcTargetAndSpecs rest = splitTargetAndSpecs(line.words().mid(2));
    const auto members = membersOf(archive);
    // An archive whose headers cannot be read counts as having no CP932 names.
    m_cp932Names = members && std::any_of(members->begin(), members->end(), [](const LhaMember& m) { return m.cp932Name; });
    if (action == QLatin1String("t"))
        return extract(archive, ArcSelection(rest.specs), nullptr, output);
    if (action == QLatin1String("x") || action == QLatin1String("e"))
        return extractTo(archive, rest, {action == QLatin1String("e"), line.has("-m1")}, output);
    // t, x and e have already returned before this check.
    if (rest.listFileError)
        return arcerr::ListFile;
    if (action == QLatin1String("d"))
        return LhaWriter::remove(archive, ArcSelection(rest.specs), output);
    if (action.size() == 1 && QStringLiteral("aufm").contains(action)) {
        // -r1 or -r2 turns on recursion and -a1 includes hidden files. The action letter and the
        // absence of -x0 go on to LhaWriter::pack.
        const auto items = collectPackItems(rest.target, rest.specs, line.has("-r2") || line.has("-r1"), line.has("-a1"));
        return LhaWriter::pack(archive, items, char(action[0].toLatin1()), !line.has("-x0"), output);
    }
    return arcerr::IllegalCommand;
}

} // namespace arckit
