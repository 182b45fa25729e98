/*
 * Handles 7z archives by choosing, per command, between libarchive and the external 7z program.
 * run parses the command and either packs through create or asks protectionOf what is encrypted.
 * Plain archives whose coders libarchive knows go through the inherited libarchive extraction.
 * Everything else goes through extractThroughProgram, which lists members through the program,
 * settles a password, and then reads every member's bytes out of one program run in listing order.
 * m_password and m_provenFor persist across calls, so a password that already opened an archive is
 * reused for that archive.
 */
#include "platform/archivers/sevenzip32/SevenZipFormat.h"

#include "platform/archivers/kit/ArcPassword.h"
#include "platform/archivers/kit/LibarchiveReader.h"
#include "platform/archivers/kit/LibarchiveWriter.h"

#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <zlib.h>

#include <algorithm>

namespace arckit {
namespace {

// One member's bytes out of the program's stream: exactly its size, its CRC checked at the end.
class StreamedMember {
public:
    // m_left starts at the listed size; when the listing gave no CRC, the final check is skipped.
    StreamedMember(SevenZipProgram::Stream& stream, const ArcEntry& entry)
        : m_stream(stream), m_left(qint64(entry.original)), m_expected(entry.crc), m_checked(entry.crcKnown)
    {
    }
    qint64 read(char* data, qint64 size)
    {
        // Once the member's size is used up, every further call compares the running CRC and
        // reports ArchiveCrc with -1 on a mismatch.
        if (m_left == 0) {
            if (m_checked && m_crc != m_expected) {
                m_code = arcerr::ArchiveCrc;
                return -1;
            }
            return 0;
        }
        // Never reads past the member's size, so the next member's bytes stay in the stream.
        const qint64 n = m_stream.read(data, std::min(size, m_left));
        // An end before the listed size means the program's output ran short. m_left is cleared so
        // that later calls stop reading.
        if (n <= 0) {
            m_code = arcerr::BrokenData;
            m_left = 0;
            return -1;
        }
        // Extends the CRC-32 over each chunk as it passes, starting from 0.
        m_crc = quint32(crc32(m_crc, reinterpret_cast<const Bytef*>(data), uInt(n)));
        m_left -= n;
        return n;
    }
    // Reads what is left of the member; 0 or its error code.
    int drain()
    {
        // Reads 64 KiB per step until the member's end or an error, so the end-of-member CRC check
        // also runs here.
        char buffer[64 * 1024];
        qint64 n;
        while ((n = read(buffer, sizeof buffer)) > 0) {
        }
        // n is 0 when the member ended cleanly; a negative n carries the reason kept in m_code.
        return n < 0 ? m_code : 0;
    }
    int code() const { return m_code; }

private:
    SevenZipProgram::Stream& m_stream;
    qint64 m_left;
    quint32 m_crc = 0;
    quint32 m_expected;
    bool m_checked;
    int m_code = 0;
};

// Collects a link's text until a chunk brings it to 4096 bytes or more, then stops; the caller's
// drain reads whatever is left. A read error gives empty text.
QByteArray readAll(StreamedMember& member)
{
    QByteArray text;
    char buffer[4096];
    qint64 n;
    while ((n = member.read(buffer, sizeof buffer)) > 0 && text.size() < 4096)
        text.append(buffer, n);
    return n < 0 ? QByteArray() : text;
}

// Places one member read from the program's stream; the member's data is read whole in any case,
// so the stream stays at the next member's start.
int placeStreamed(const SevenZipProgram::Member& m, StreamedMember& data, bool chosen, ExtractTarget* target,
    ArcOutput& output)
{
    const QByteArray& name = m.entry.name;
    // Folders are made only when chosen, and they read nothing from the stream.
    if (m.entry.folder) {
        if (chosen && target)
            target->makeFolder(name);
        return 0;
    }
    // A link's data is its target text. The link is made only when reading that text raised no
    // error.
    if (chosen && target && m.link()) {
        const QByteArray text = readAll(data);
        if (data.code() == 0)
            target->makeSymlink(name, text);
    } else if (chosen && target) {
        // Only the permission bits of the listed mode are passed, and a negative time becomes 0.
        // The file's bytes and its error code come from the stream through the two callbacks.
        target->writeFile(name, qint64(m.entry.original), m.mode & 0777, m.entry.mtime < 0 ? 0 : m.entry.mtime,
            [&data](char* bytes, qint64 size) { return data.read(bytes, size); }, [&data] { return data.code(); });
    }
    // Runs for every member, chosen or not, so the stream ends at the next member's start. It also
    // surfaces a CRC mismatch found after the target stopped reading.
    const int code = data.drain();
    // When testing, each chosen member that read and checked cleanly prints an OK line.
    if (chosen && !target && code == 0)
        output.line("OK " + name);
    return code;
}

ArcListing entriesOf(const QList<SevenZipProgram::Member>& members)
{
    ArcListing entries;
    for (const SevenZipProgram::Member& m : members)
        entries << m.entry;
    return entries;
}

} // namespace

void SevenZipFormat::enableFormats(struct archive* reader) const
{
    // Only the 7zip reader is enabled, so no other format is opened as 7z.
    archive_read_support_format_7zip(reader);
}

bool SevenZipFormat::libarchiveUnpacksAll(const QString& archive) const
{
    // Without the program libarchive is all there is.
    if (SevenZipProgram::path().isEmpty())
        return true;
    // Lists without a password. An empty member list, as when the listing fails, also makes all_of
    // answer true.
    const SevenZipProgram::Listing listing = SevenZipProgram::list(archive, {});
    return std::all_of(listing.members.cbegin(), listing.members.cend(),
        [](const SevenZipProgram::Member& m) { return SevenZipProgram::libarchiveUnpacks(m.method); });
}

SevenZipFormat::Protection SevenZipFormat::protectionOf(const QString& archive) const
{
    LibarchiveReader reader;
    enableFormats(reader.handle());
    if (!reader.open({archive}))
        return Protection::Unreadable;
    archive_entry* header = nullptr;
    for (;;) {
        // Walks the headers until the first encrypted member, so one encrypted member anywhere
        // gives Members.
        const int status = reader.nextHeader(&header);
        if (status == ARCHIVE_EOF)
            return Protection::None;
        // Statuses below ARCHIVE_WARN are failures. Encrypted headers are told apart from other
        // failures only through libarchive's error text.
        if (status < ARCHIVE_WARN) {
            const char* error = archive_error_string(reader.handle());
            return error && QByteArray(error).contains("header is encrypted") ? Protection::Headers
                                                                                : Protection::Unreadable;
        }
        if (archive_entry_is_data_encrypted(header))
            return Protection::Members;
        // Listing skips without unpacking.
        if (reader.skipData() == ARCHIVE_FATAL)
            return Protection::Unreadable;
    }
}

std::optional<QList<SevenZipProgram::Member>> SevenZipFormat::programListing(const QString& archive, int& code)
{
    if (SevenZipProgram::path().isEmpty()) {
        code = arcerr::Unsupported;
        return std::nullopt;
    }
    const QByteArray name = QFile::encodeName(QFileInfo(archive).fileName());
    bool typed = false;
    // Up to five tries. The first try reuses m_password when it already opened this archive; later
    // tries ask again, and typed is true for every question after the first answer.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // The password that opened this archive before is not asked again.
        if (attempt > 0 || m_provenFor != archive || m_password.isEmpty()) {
            const auto answer = askPassword(name, typed);
            if (!answer) {
                code = arcerr::Skipped;
                return std::nullopt;
            }
            m_password = *answer;
            typed = true;
        }
        const SevenZipProgram::Listing listing = SevenZipProgram::list(archive, m_password);
        if (listing.outcome == SevenZipProgram::Outcome::Ok) {
            m_provenFor = archive;
            return listing.members;
        }
        // Failed, unlike WrongPassword, ends the tries at once: the archive is taken as broken.
        if (listing.outcome == SevenZipProgram::Outcome::Failed) {
            code = arcerr::BrokenHeader;
            return std::nullopt;
        }
    }
    // Five wrong passwords end the same way as a cancelled question.
    code = arcerr::Skipped;
    return std::nullopt;
}

int SevenZipFormat::provePassword(const QString& archive, const QList<SevenZipProgram::Member>& members)
{
    const bool encrypted = std::any_of(members.cbegin(), members.cend(), [](const auto& m) { return m.encrypted; });
    // There is nothing to prove when no member is encrypted or when the kept password already
    // opened this archive.
    if (!encrypted || (m_provenFor == archive && !m_password.isEmpty()))
        return 0;
    const QByteArray name = QFile::encodeName(QFileInfo(archive).fileName());
    bool typed = false;
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (attempt > 0 || m_provenFor != archive || m_password.isEmpty()) {
            const auto answer = askPassword(name, typed);
            if (!answer)
                return arcerr::Skipped;
            m_password = *answer;
            typed = true;
        }
        // testPassword unpacks only the first encrypted file, as a probe of the password.
        switch (SevenZipProgram::testPassword(archive, members, m_password)) {
        case SevenZipProgram::Outcome::Ok:
            m_provenFor = archive;
            return 0;
        case SevenZipProgram::Outcome::Failed:
            return arcerr::BrokenData;
        case SevenZipProgram::Outcome::WrongPassword:
            break;
        }
    }
    return arcerr::Skipped;
}

std::unique_ptr<ArcMemberReader> SevenZipFormat::openMembers(const QString& archive)
{
    // libarchive is tried first. Only an archive with encrypted headers falls back to the
    // program's listing, which needs the password.
    if (auto members = LibarchiveFormat::openMembers(archive))
        return members;
    if (protectionOf(archive) != Protection::Headers)
        return nullptr;
    int code = 0;
    const auto members = programListing(archive, code);
    return members ? readerOfListing(entriesOf(*members)) : nullptr;
}

bool SevenZipFormat::check(const QString& archive)
{
    // An archive libarchive cannot open still counts as 7z when its headers are encrypted.
    return LibarchiveFormat::openMembers(archive) != nullptr || protectionOf(archive) == Protection::Headers;
}

int SevenZipFormat::extractThroughProgram(const QString& archive, const ArcTargetAndSpecs& rest,
    ExtractTarget::Options options, bool testOnly, ArcOutput& output)
{
    if (rest.listFileError)
        return arcerr::ListFile;
    int code = 0;
    std::optional<QList<SevenZipProgram::Member>> members;
    if (SevenZipProgram::path().isEmpty()) {
        return arcerr::Unsupported;
    } else if (protectionOf(archive) == Protection::Headers) {
        // The password the listing proved is not asked again.
        if (m_provenFor == archive) {
            // A listing with the proven password is tried first so the user is not asked again. If
            // it fails, programListing asks.
            SevenZipProgram::Listing listing = SevenZipProgram::list(archive, m_password);
            if (listing.outcome == SevenZipProgram::Outcome::Ok)
                members = std::move(listing.members);
        }
        if (!members)
            members = programListing(archive, code);
    } else {
        // Here only member data can be encrypted, so the listing needs no password; provePassword
        // then settles one for the data.
        SevenZipProgram::Listing listing = SevenZipProgram::list(archive, {});
        if (listing.outcome == SevenZipProgram::Outcome::Ok) {
            members = std::move(listing.members);
            code = provePassword(archive, *members);
        }
    }
    // A failed listing that set no code of its own counts as a broken header.
    if (!members || code != 0)
        return code ? code : arcerr::BrokenHeader;
    std::optional<ExtractTarget> target;
    if (!testOnly) {
        target.emplace(rest.target, options, &output);
        if (const int begun = target->begin())
            return begun;
    }
    const ArcSelection selection(rest.specs);
    // One program run streams every member in listing order, and each StreamedMember takes exactly
    // its own bytes. Every member must therefore be visited in turn, chosen or not.
    SevenZipProgram::Stream stream(archive, m_password);
    int result = 0;
    for (const SevenZipProgram::Member& m : *members) {
        // A name that keepGoing refuses ends the whole extraction, not only that member.
        if (target && (target->stopped() || !target->keepGoing(m.entry.name)))
            break;
        StreamedMember data(stream, m.entry);
        const int memberCode = placeStreamed(m, data, selection.matches(m.entry.name), target ? &*target : nullptr, output);
        // The first member error is kept as the result; later ones do not replace it.
        result = result ? result : memberCode;
        // After broken data the position in the stream is lost, so later members cannot be read.
        if (memberCode == arcerr::BrokenData)
            break;
    }
    // A clean member loop still fails if the program exits badly, unless the target stopped it
    // early.
    if (result == 0 && !(target && target->stopped()) && !stream.succeeded())
        result = arcerr::BrokenData;
    const int targetCode = target ? target->finish() : 0;
    // An error from finishing the target wins over the members' result.
    return targetCode != 0 ? targetCode : result;
}

int SevenZipFormat::create(const QString& archive, const ArcTargetAndSpecs& rest, const PackOptions& options,
    ArcOutput& output)
{
    if (rest.listFileError)
        return arcerr::ListFile;
    // The archive being written is dropped from its own items.
    const auto items = withoutArchive(collectPackItems(rest.target, rest.specs, options.recurse, options.hidden), archive);
    if (options.password) {
        const auto password = askPassword(QFile::encodeName(QFileInfo(archive).fileName()), false);
        if (!password)
            return arcerr::Skipped;
        QStringList names;
        // Only files go into the program's name list. Each one is printed as it is handed over.
        for (const PackItem& item : items) {
            if (item.folder)
                continue;
            names << QString::fromUtf8(item.member);
            output.line(item.member);
        }
        return SevenZipProgram::pack(archive, rest.target, names, options.level, *password);
    }
    const int level = options.level;
    const auto configure = [level](struct archive* writer) {
        // Level 0 stores. Levels 1 to 9 select LZMA2 at that level: "-l9" gives
        // "7zip:compression=lzma2,7zip:compression-level=9".
        const QByteArray method = level == 0 ? "7zip:compression=store"
                                             : "7zip:compression=lzma2,7zip:compression-level=" + QByteArray::number(level);
        return archive_write_set_format_7zip(writer) == ARCHIVE_OK
            && archive_write_set_options(writer, method.constData()) == ARCHIVE_OK;
    };
    const auto enableOld = [this](struct archive* reader) { enableFormats(reader); };
    return LibarchiveWriter(configure, enableOld).write(archive, items, output);
}

int SevenZipFormat::run(const QByteArray& command, ArcOutput& output)
{
    const ArcCommandLine line = ArcCommandLine::parse(command);
    // Exactly one of -x, -e, -t and -a must be given, together with at least the archive word.
    const int actions = int(line.has("-x")) + int(line.has("-e")) + int(line.has("-t")) + int(line.has("-a"));
    if (actions != 1 || line.words().isEmpty())
        return arcerr::IllegalCommand;
    const QString archive = line.words().first();
    const ArcTargetAndSpecs rest = splitTargetAndSpecs(line.words().mid(1));
    if (line.has("-a")) {
        // "-a" is the one extra switch PackOptions must accept here.
        const auto options = PackOptions::of(line, {"-a"});
        return options ? create(archive, rest, *options, output) : arcerr::IllegalCommand;
    }
    // "-y" is accepted only for extraction; packing commands are checked by PackOptions instead.
    if (!line.onlyKnownSwitches({"-x", "-e", "-t", "-y"}))
        return arcerr::IllegalCommand;
    if (!QFileInfo(archive).isFile())
        return arcerr::CannotOpenArchive;
    const ExtractTarget::Options options {line.has("-e"), line.has("-y")};
    const bool testOnly = line.has("-t");
    // An unreadable archive fails. A plain archive stays with libarchive unless one of its coders
    // needs the program. Encrypted members or headers always go through the program.
    switch (protectionOf(archive)) {
    case Protection::Unreadable:
        return arcerr::BrokenHeader;
    case Protection::None:
        if (!libarchiveUnpacksAll(archive))
            return extractThroughProgram(archive, rest, options, testOnly, output);
        return testOnly ? extract(archive, ArcSelection(rest.specs), nullptr, output)
                        : extractTo(archive, rest, options, output);
    default:
        return extractThroughProgram(archive, rest, options, testOnly, output);
    }
}

} // namespace arckit
