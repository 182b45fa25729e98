#include "platform/archivers/kit/LibarchiveFormat.h"

#include "platform/archivers/kit/ArcPassword.h"
#include "platform/archivers/kit/GzipCheck.h"
#include "platform/archivers/kit/LibarchiveReader.h"

#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace arckit {
namespace {

// A compressed single file (x.gz) has no member name of its own: it is the file's name
// without the compressor's extension.
QByteArray memberName(struct archive* reader, archive_entry* entry, const QString& archivePath)
{
    if (archive_format(reader) == ARCHIVE_FORMAT_RAW)
        return QFile::encodeName(QFileInfo(archivePath).completeBaseName());
    const char* name = archive_entry_pathname_utf8(entry);
    if (!name)
        name = archive_entry_pathname(entry);
    QByteArray text = name ? QByteArray(name) : QByteArray();
    // "tar -C dir ." names every member "./..." and the root itself "./": both belong at the root.
    while (text.startsWith("./"))
        text.remove(0, 2);
    return text == "." ? QByteArray() : text;
}

int dataError(struct archive* reader)
{
    const QByteArray message = archive_error_string(reader) ? archive_error_string(reader) : "";
    if (message.contains("CRC") || message.contains("checksum"))
        return arcerr::ArchiveCrc;
    if (message.contains("assphrase"))
        return arcerr::Skipped;  // none given, or wrong every time
    if (message.contains("ncrypt") || message.contains("assword"))
        return arcerr::Unsupported;
    return arcerr::BrokenData;
}

QByteArray filterMethod(struct archive* reader)
{
    const int count = archive_filter_count(reader);
    if (count < 2)
        return {};
    return QByteArray(archive_filter_name(reader, 0)).left(7);
}

// The member's data as the target reads it, holes (before, between and after a sparse member's
// blocks) as zeros, never past the declared size. A failure is turned into a code at once: after
// a fatal status libarchive's state is not to be trusted, and the handle is only freed.
class MemberData {
public:
    MemberData(LibarchiveReader& reader, archive_entry* header)
        : m_reader(reader)
        , m_size(archive_entry_size_is_set(header) ? archive_entry_size(header) : -1)
    {
    }
    qint64 read(char* data, qint64 size)
    {
        while (m_left == 0 && !m_ended && m_position >= m_blockStart)
            if (!nextBlock())
                return -1;
        if (m_position < m_blockStart) {
            const qint64 n = std::min(size, m_blockStart - m_position);
            std::memset(data, 0, size_t(n));
            m_position += n;
            return n;
        }
        const qint64 n = std::min(size, m_left);
        std::memcpy(data, m_block, size_t(n));
        m_block += n;
        m_left -= n;
        m_position += n;
        return n;
    }
    // Reads the rest of the member; 0 or its error code.
    int drain()
    {
        char buffer[64 * 1024];
        qint64 n;
        while ((n = read(buffer, sizeof buffer)) > 0) {
        }
        return n < 0 ? m_code : 0;
    }
    int code() const { return m_code; }
    bool fatal() const { return m_fatal; }

private:
    bool nextBlock()
    {
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int status = m_reader.dataBlock(&block, &size, &offset);
        // At the end some readers (XAR's) tell the archive's running offset, not the member's.
        const bool beyond = status != ARCHIVE_EOF && m_size >= 0 && offset > m_size;
        if (status < ARCHIVE_WARN || beyond || (status == ARCHIVE_WARN && damaged())) {
            m_fatal = status == ARCHIVE_FATAL;
            m_code = status <= ARCHIVE_WARN ? dataError(m_reader.handle()) : arcerr::BrokenData;
            return false;
        }
        m_ended = status == ARCHIVE_EOF;
        // At the end libarchive tells where the member ends: a sparse one may end in a hole.
        m_blockStart = m_ended ? std::min<qint64>(offset, std::max<qint64>(m_size, 0)) : offset;
        m_block = static_cast<const char*>(block);
        m_left = m_ended ? 0 : qint64(size);
        return true;
    }

    // Some readers (LHA's) tell a member's CRC error as a warning at its end: the member is damaged
    // all the same.
    bool damaged() const
    {
        const char* message = archive_error_string(m_reader.handle());
        return message && (std::strstr(message, "CRC") || std::strstr(message, "checksum"));
    }

    LibarchiveReader& m_reader;
    qint64 m_size;  // declared, -1 when not told
    const char* m_block = nullptr;
    qint64 m_left = 0;        // bytes of the block not yet handed on
    qint64 m_blockStart = 0;  // where the block sits in the member
    qint64 m_position = 0;    // how far the member has been handed on
    bool m_ended = false;
    int m_code = 0;
    bool m_fatal = false;
};

void placeMember(archive_entry* header, const QByteArray& name, MemberData& data,
    ExtractTarget* target)
{
    const mode_t type = archive_entry_filetype(header);
    if (type == AE_IFDIR)
        target->makeFolder(name);
    else if (archive_entry_hardlink(header))
        target->makeHardlink(name, archive_entry_hardlink(header));
    else if (type == AE_IFLNK)
        target->makeSymlink(name, archive_entry_symlink(header) ? archive_entry_symlink(header) : "");
    else if (type == AE_IFREG || type == 0)
        target->writeFile(name, archive_entry_size_is_set(header) ? archive_entry_size(header) : -1,
            archive_entry_perm(header), archive_entry_mtime(header),
            [&data](char* bytes, qint64 size) { return data.read(bytes, size); }, [&data] { return data.code(); });
    else
        target->fail(arcerr::CannotOpenOutput);  // devices and pipes are not made
}

} // namespace

const char* LibarchiveFormat::passphrase(struct archive*, void* format)
{
    auto* self = static_cast<LibarchiveFormat*>(format);
    if (self->m_passwordTries >= 5)
        return nullptr;
    const bool retry = self->m_passwordTries++ > 0;
    if (!retry && !self->m_password.isEmpty())
        return self->m_password.constData();
    const auto answer = askPassword(self->m_reading, retry);
    if (!answer) {
        self->m_passwordTries = 5;
        return nullptr;
    }
    self->m_password = *answer;
    return self->m_password.constData();
}

std::unique_ptr<LibarchiveReader> LibarchiveFormat::open(const QString& archivePath)
{
    auto reader = std::make_unique<LibarchiveReader>();
    enableFormats(reader->handle());
    archive_read_set_passphrase_callback(reader->handle(), this, &LibarchiveFormat::passphrase);
    if (!reader->open(volumesOf(archivePath)))
        return nullptr;
    return reader;
}

bool LibarchiveFormat::readsOwnKind(struct archive*, const QString&) const
{
    return true;
}

int LibarchiveFormat::nextHeader(LibarchiveReader& reader, archive_entry** header, bool first,
    const QString& archivePath) const
{
    const int status = reader.nextHeader(header);
    if (first && status >= ARCHIVE_WARN && status != ARCHIVE_EOF && !readsOwnKind(reader.handle(), archivePath))
        return ARCHIVE_FATAL;
    return status;
}

// Walks the headers one member per call; the reader stays open between calls.
class LibarchiveFormat::Members : public ArcMemberReader {
public:
    Members(const LibarchiveFormat& format, std::unique_ptr<LibarchiveReader> reader, const QString& archivePath)
        : m_format(format), m_reader(std::move(reader)), m_archivePath(archivePath)
    {
    }
    // Reads the first header: false when the archive is not one of ours. A compressed single
    // file's data is not read yet, so a check stays cheap.
    bool start()
    {
        const int status = m_format.nextHeader(*m_reader, &m_header, true, m_archivePath);
        m_ended = status == ARCHIVE_EOF;
        return status >= ARCHIVE_WARN;
    }
    std::optional<ArcEntry> next() override
    {
        for (;;) {
            if (!m_ended && !m_header) {
                const int status = m_format.nextHeader(*m_reader, &m_header, false, m_archivePath);
                m_ended = status == ARCHIVE_EOF || status < ARCHIVE_WARN;
            }
            if (m_ended)
                return std::nullopt;
            ArcEntry e = entryOfHeader();
            m_header = nullptr;
            // The root's own entry ("./") is no member.
            if (!e.name.isEmpty() && e.name != "/")
                return e;
        }
    }

private:
    ArcEntry entryOfHeader()
    {
        struct archive* reader = m_reader->handle();
        ArcEntry e;
        e.name = memberName(reader, m_header, m_archivePath);
        const mode_t type = archive_entry_filetype(m_header);
        e.folder = type == AE_IFDIR;
        if (e.folder && !e.name.endsWith('/'))
            e.name += '/';
        e.original = archive_entry_size_is_set(m_header) ? quint64(archive_entry_size(m_header)) : 0;
        if (archive_entry_mtime_is_set(m_header))
            e.mtime = archive_entry_mtime(m_header);
        toDosDateTime(archive_entry_mtime(m_header), e.dosDate, e.dosTime);
        // libarchive tells no member's CRC, nor a packed size but a compressed single file's.
        e.crcKnown = false;
        e.packedKnown = archive_format(reader) == ARCHIVE_FORMAT_RAW;
        e.attribute = attributeText(archive_entry_perm(m_header) | 0x8000, e.name, e.folder);
        e.method = filterMethod(reader);
        int skipped = ARCHIVE_OK;
        if (archive_format(reader) == ARCHIVE_FORMAT_RAW) {
            // The size of a compressed single file is only known by unpacking it.
            la_ssize_t n;
            char buffer[64 * 1024];
            while ((n = m_reader->readData(buffer, sizeof buffer)) > 0)
                e.original += quint64(n);
            skipped = int(n);
            e.packed = quint64(QFileInfo(m_archivePath).size());
        } else {
            // libarchive does not tell a member's packed size; it counts as stored.
            skipped = m_reader->skipData();
            e.packed = e.original;
        }
        // After a fatal status the handle may not be used again.
        m_ended = skipped == ARCHIVE_FATAL;
        return e;
    }

    const LibarchiveFormat& m_format;
    std::unique_ptr<LibarchiveReader> m_reader;
    QString m_archivePath;
    archive_entry* m_header = nullptr;  // read and not yet handed out
    bool m_ended = false;
};

std::unique_ptr<ArcMemberReader> LibarchiveFormat::openMembers(const QString& archivePath)
{
    std::unique_ptr<LibarchiveReader> reader = open(archivePath);
    if (!reader)
        return nullptr;
    auto members = std::make_unique<Members>(*this, std::move(reader), archivePath);
    return members->start() ? std::move(members) : nullptr;
}

std::optional<ArcListing> LibarchiveFormat::list(const QString& archivePath)
{
    // Ours by name: formats with a directory of their own list through here as a fallback.
    auto members = LibarchiveFormat::openMembers(archivePath);
    if (!members)
        return std::nullopt;
    ArcListing entries;
    while (auto entry = members->next())
        entries << *entry;
    return entries;
}

int LibarchiveFormat::extract(const QString& archivePath, const ArcSelection& selection, ExtractTarget* target,
    ArcOutput& output)
{
    std::unique_ptr<LibarchiveReader> reader = open(archivePath);
    if (!reader)
        return arcerr::CannotOpenArchive;
    struct archive* a = reader->handle();
    // Progress is how far into the archive file the reading is: members passed over count too.
    if (target)
        target->setMeasure([a] { return qint64(archive_filter_bytes(a, -1)); }, QFileInfo(archivePath).size());
    // libarchive reads past a gzip member's trailer without checking it. The check reads the
    // whole archive once: the run stays heard and may be stopped meanwhile.
    if (archive_filter_code(a, 0) == ARCHIVE_FILTER_GZIP
        && !gzipStreamIntact(archivePath, [target] { return !target || target->keepGoing({}); }))
        return target && target->stopped() ? arcerr::UserCancel : arcerr::ArchiveCrc;
    archive_entry* header = nullptr;
    int result = 0;
    for (bool first = true; !(target && target->stopped()); first = false) {
        const int status = nextHeader(*reader, &header, first, archivePath);
        if (status == ARCHIVE_EOF)
            break;
        if (status < ARCHIVE_WARN) {
            result = arcerr::BrokenHeader;
            break;
        }
        const QByteArray name = memberName(a, header, archivePath);
        if (target && !target->keepGoing(name))
            break;
        if (name.isEmpty() || !selection.matches(name))
            continue;
        // libarchive decrypts ZIP members only (whatever other readers claim); elsewhere an encrypted
        // member's bytes would come out as they are stored.
        if (archive_entry_is_data_encrypted(header) && archive_format(a) != ARCHIVE_FORMAT_ZIP) {
            result = result ? result : arcerr::Unsupported;
            continue;
        }
        MemberData data(*reader, header);
        m_reading = name;
        m_passwordTries = 0;
        if (target) {
            placeMember(header, name, data, target);
        } else if (const int code = data.drain()) {
            result = result ? result : code;
        } else {
            output.line("OK " + name);
        }
        if (data.fatal()) {
            result = result ? result : data.code();
            break;
        }
    }
    const int targetCode = target ? target->finish() : 0;
    return targetCode != 0 ? targetCode : result;
}

int LibarchiveFormat::runSwitchCommand(const QByteArray& command, const QStringList& alsoAccepted, ArcOutput& output)
{
    const ArcCommandLine line = ArcCommandLine::parse(command);
    if (!line.onlyKnownSwitches(QStringList {"-x", "-e", "-t", "-y"} + alsoAccepted))
        return arcerr::IllegalCommand;
    const int actions = int(line.has("-x")) + int(line.has("-e")) + int(line.has("-t"));
    if (actions != 1 || line.words().isEmpty())
        return arcerr::IllegalCommand;
    const QString archive = line.words().first();
    const ArcTargetAndSpecs rest = splitTargetAndSpecs(line.words().mid(1));
    if (line.has("-t"))
        return extract(archive, ArcSelection(rest.specs), nullptr, output);
    return extractTo(archive, rest, {line.has("-e"), line.has("-y")}, output);
}

int LibarchiveFormat::extractTo(const QString& archivePath, const ArcTargetAndSpecs& rest,
    ExtractTarget::Options options, ArcOutput& output)
{
    if (rest.listFileError)
        return arcerr::ListFile;
    if (!QFileInfo(archivePath).isFile())
        return arcerr::CannotOpenArchive;
    ExtractTarget target(rest.target, options, &output);
    if (const int code = target.begin())
        return code;
    return extract(archivePath, ArcSelection(rest.specs), &target, output);
}

} // namespace arckit
