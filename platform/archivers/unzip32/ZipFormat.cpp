#include "platform/archivers/unzip32/ZipFormat.h"

#include "platform/archivers/kit/ArcPassword.h"
#include "platform/archivers/kit/ZipDirectory.h"

#include <QFile>
#include <QLocale>

#include <archive.h>

#include <memory>
#include <sys/stat.h>

namespace arckit {
namespace {

struct ZipCloser {
    void operator()(zip_t* zip) const { zip_discard(zip); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;

ZipPtr openZip(const QString& path)
{
    int error = 0;
    return ZipPtr(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error));
}

// The end record (or the ZIP64 one it leads to) and the central directory's first header where
// they point: the shape of a ZIP, found without reading every member's header (a hundred
// thousand take a while). Other shapes, such as an archive behind a stub, are opened in full.
bool hasZipShape(QFile& file)
{
    const std::optional<ZipDirectory> directory = findZipDirectory(file);
    if (!directory)
        return false;
    if (directory->entries == 0)
        return directory->size == 0 && directory->offset == directory->end;
    return directory->offset < directory->end && directory->offset + directory->size == directory->end
        && file.seek(qint64(directory->offset)) && file.read(4) == QByteArrayLiteral("PK\x01\x02");
}

QByteArray methodText(zip_uint16_t method)
{
    switch (method) {
    case ZIP_CM_STORE: return "Stored";
    case ZIP_CM_DEFLATE: return "Deflate";
    case ZIP_CM_DEFLATE64: return "Defl64";
    case ZIP_CM_BZIP2: return "Bzip2";
    case ZIP_CM_LZMA: return "LZMA";
    case ZIP_CM_XZ: return "Xz";
    case ZIP_CM_SHRINK: return "Shrunk";
    case ZIP_CM_IMPLODE: return "Implode";
    default: return "Unknown";
    }
}

// The POSIX mode of a member made on a Unix system, else 0.
quint32 unixMode(zip_t* zip, zip_uint64_t index, quint32* dosBits = nullptr)
{
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip, index, 0, &system, &attributes) != 0)
        return 0;
    if (dosBits)
        *dosBits = attributes & 0xFF;
    return system == ZIP_OPSYS_UNIX ? attributes >> 16 : 0;
}

// Reads the member to its end, asking keepGoing (when given) after each piece; false on an error
// (readErrorOf tells which) or when keepGoing says stop.
bool readsToEnd(zip_file_t* file, const std::function<bool()>& keepGoing = {})
{
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    zip_int64_t n;
    while ((n = zip_fread(file, buffer.data(), zip_uint64_t(buffer.size()))) > 0) {
        if (keepGoing && !keepGoing())
            return false;
    }
    return n == 0;
}

int readErrorOf(zip_file_t* file)
{
    switch (zip_error_code_zip(zip_file_get_error(file))) {
    case ZIP_ER_CRC: return arcerr::ArchiveCrc;
    case ZIP_ER_COMPRESSED_DATA: return arcerr::BrokenData;
    case ZIP_ER_MEMORY: return arcerr::NoMemory;
    default: return arcerr::ReadError;
    }
}

// A name as stored: UTF-8 when the entry says so, else its own bytes, which are the system's
// encoding or, when they fit nothing, kept as they are (never read as CP437 in between).
QByteArray nameAt(zip_t* zip, zip_uint64_t index)
{
    const char* raw = zip_get_name(zip, index, ZIP_FL_ENC_RAW);
    return raw ? QByteArray(raw) : QByteArray();
}

// libzip reads no LZMA, XZ or Zstandard member (as built here) and fails WinZip AES-2 members
// on their CRC, which that scheme leaves empty.
bool needsLibarchive(zip_t* zip)
{
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip, zip_uint64_t(i), 0, &st) != 0)
            continue;
        if ((st.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(st.comp_method, 0))
            return true;
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD)
            && (st.encryption_method == ZIP_EM_AES_128 || st.encryption_method == ZIP_EM_AES_192
                || st.encryption_method == ZIP_EM_AES_256))
            return true;
    }
    return false;
}

QByteArray grouped(quint64 value)
{
    return QLocale(QLocale::English).toString(value).toLatin1();
}

} // namespace

ArcEntry ZipFormat::entryAt(zip_t* zip, zip_uint64_t index)
{
    ArcEntry entry;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip, index, 0, &st) != 0)
        return entry;
    entry.name = nameAt(zip, index);
    if (backslashSeparates(entry.name))
        entry.name.replace('\\', '/');  // DOS packers
    quint32 dosBits = 0;
    const quint32 mode = unixMode(zip, index, &dosBits);
    // Some packers mark a folder by its attribute only, without the closing "/".
    entry.folder = entry.name.endsWith('/') || (mode ? S_ISDIR(mode) : (dosBits & 0x10) != 0);
    if (entry.folder && !entry.name.endsWith('/'))
        entry.name += '/';
    entry.original = st.size;
    entry.packed = st.comp_size;
    entry.crc = st.crc;
    toDosDateTime(st.mtime, entry.dosDate, entry.dosTime);
    entry.method = methodText(st.comp_method);
    entry.attribute = mode ? attributeText(mode, entry.name, entry.folder)
                           : dosAttributeText(dosBits | (entry.folder ? 0x10 : 0));
    return entry;
}

void ZipFormat::enableFormats(struct archive* reader) const
{
    archive_read_support_format_zip_seekable(reader);
}

std::optional<ArcListing> ZipFormat::list(const QString& archive)
{
    ZipPtr zip = openZip(archive);
    if (!zip)
        return LibarchiveFormat::list(archive);  // a ZIP behind a stub
    const zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    ArcListing entries;
    entries.reserve(qsizetype(std::min<zip_int64_t>(count, 1 << 20)));
    for (zip_int64_t i = 0; i < count; ++i)
        entries << entryAt(zip.get(), zip_uint64_t(i));
    return entries;
}

bool ZipFormat::check(const QString& archive)
{
    QFile file(archive);
    return (file.open(QIODevice::ReadOnly) && hasZipShape(file)) || openZip(archive) || LibarchiveFormat::check(archive);
}

zip_file_t* ZipFormat::openMember(zip_t* zip, zip_uint64_t index, const QByteArray& name, ExtractTarget* target,
    bool& skipped)
{
    zip_stat_t st;
    zip_stat_init(&st);
    zip_stat_index(zip, index, 0, &st);
    skipped = false;
    if (!(st.valid & ZIP_STAT_ENCRYPTION_METHOD) || st.encryption_method == ZIP_EM_NONE)
        return zip_fopen_index(zip, index, 0);
    // A wrong password is asked again; a few tries, then the member is skipped.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (m_password.isEmpty()) {
            const auto answer = askPassword(name, attempt > 0);
            if (!answer)
                break;
            m_password = *answer;
            m_passwordProven = false;
        }
        // The archive checks a password by one byte, which one wrong password in 256 passes: until
        // a password has unpacked a member whole, a member it cannot unpack counts as a wrong
        // password. Typed again all the same, it is taken, and the member's damage reported.
        if (!m_passwordProven && m_password != m_doubted) {
            if (zip_file_t* trial = zip_fopen_index_encrypted(zip, index, 0, m_password.constData())) {
                // A big member takes long: the run stays heard and may be stopped meanwhile.
                const bool whole = readsToEnd(trial, [target, &name] { return !target || target->keepGoing(name); });
                zip_fclose(trial);
                if (target && target->stopped())
                    return nullptr;
                if (!whole) {
                    m_doubted = m_password;
                    m_password.clear();
                    continue;
                }
                m_passwordProven = true;
            }
        }
        if (zip_file_t* file = zip_fopen_index_encrypted(zip, index, 0, m_password.constData()))
            return file;
        if (zip_error_code_zip(zip_get_error(zip)) != ZIP_ER_WRONGPASSWD)
            return nullptr;
        m_password.clear();
    }
    skipped = true;
    return nullptr;
}

int ZipFormat::extractMember(zip_t* zip, zip_uint64_t index, ExtractTarget* target, ArcOutput& output)
{
    const ArcEntry entry = entryAt(zip, index);
    const quint32 mode = unixMode(zip, index);
    if (entry.folder) {
        if (target)
            target->makeFolder(entry.name);
        return 0;
    }
    bool skipped = false;
    zip_file_t* file = openMember(zip, index, entry.name, target, skipped);
    if (!file)
        return target && target->stopped() ? target->result() : skipped ? arcerr::Skipped : arcerr::ReadError;
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> closer(file, zip_fclose);
    auto read = [file](char* data, qint64 size) -> qint64 { return zip_fread(file, data, zip_uint64_t(size)); };
    auto error = [file] { return readErrorOf(file); };
    if (!target) {
        if (!readsToEnd(file))
            return error();
        output.line("OK " + entry.name);
        return 0;
    }
    zip_stat_t st;
    zip_stat_index(zip, index, 0, &st);
    if (S_ISLNK(mode)) {
        QByteArray link(4096, '\0');
        const qint64 n = read(link.data(), link.size() - 1);
        target->makeSymlink(entry.name, link.left(qMax<qint64>(n, 0)));
        return 0;
    }
    target->writeFile(entry.name, qint64(st.size), mode, st.mtime, read, error);
    return 0;
}

int ZipFormat::extract(zip_t* zip, const ArcSelection& selection, ExtractTarget* target, ArcOutput& output)
{
    QList<zip_uint64_t> chosen;
    qint64 total = 0;  // what the chosen members hold, for the progress
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const QByteArray name = nameAt(zip, zip_uint64_t(i));
        if (name.isEmpty() || !selection.matches(name))
            continue;
        chosen << zip_uint64_t(i);
        zip_stat_t st;
        if (zip_stat_index(zip, zip_uint64_t(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
            total += qint64(st.size);
    }
    if (target)
        target->setMeasure({}, total);
    int result = 0;
    for (const zip_uint64_t i : chosen) {
        if (target && target->stopped())
            break;
        const int code = extractMember(zip, i, target, output);
        if (code != 0 && result == 0)
            result = code;
    }
    const int targetCode = target ? target->finish() : 0;
    return targetCode != 0 ? targetCode : result;
}

int ZipFormat::printListing(const ArcListing& entries, ArcOutput& output)
{
    output.line(" Name  Original  Packed  Ratio  Date  Time  Attr  Type  CRC");
    output.line("-------------------------------------------------------------------------------");
    for (const ArcEntry& e : entries) {
        const quint16 ratio = savedRatio(e.original, e.packed);
        const QByteArray date = QString::asprintf("%02d/%02d/%02d", ((e.dosDate >> 9) + 80) % 100,
            (e.dosDate >> 5) & 15, e.dosDate & 31).toLatin1();
        const QByteArray time = QString::asprintf("%02d:%02d:%02d", e.dosTime >> 11, (e.dosTime >> 5) & 63,
            (e.dosTime & 31) * 2).toLatin1();
        output.line(e.name + ' ' + grouped(e.original) + ' ' + grouped(e.packed) + ' '
            + QString::asprintf("%d.%d%%", ratio / 10, ratio % 10).toLatin1() + ' ' + date + ' ' + time + ' '
            + e.attribute + ' ' + e.method + ' ' + QString::asprintf("%08X", e.crc).toLatin1());
    }
    output.line("--------------------------------------------------------------------------------");
    output.line(QByteArray::number(entries.size()) + " files");
    return 0;
}

int ZipFormat::run(const QByteArray& command, ArcOutput& output)
{
    const ArcCommandLine line = ArcCommandLine::parse(command);
    static const QStringList known {"-x", "-l", "-t", "-i", "--i", "-j", "--j", "-o", "-n"};
    if (!line.onlyKnownSwitches(known, QStringLiteral("-P")))
        return arcerr::IllegalCommand;
    const bool extracting = line.has("-x");
    if ((!extracting && !line.has("-l") && !line.has("-t")) || line.words().isEmpty())
        return arcerr::IllegalCommand;
    const QString archive = line.words().first();
    ZipPtr zip = openZip(archive);
    if (line.has("-l")) {
        const auto entries = list(archive);
        return entries ? printListing(*entries, output) : arcerr::CannotOpenArchive;
    }
    if (!zip && !LibarchiveFormat::list(archive))
        return arcerr::CannotOpenArchive;
    m_password = line.value(QStringLiteral("-P")).value_or(QString()).toUtf8();
    m_passwordProven = false;
    m_doubted.clear();
    const ArcTargetAndSpecs rest = splitTargetAndSpecs(line.words().mid(1));
    if (rest.listFileError)
        return arcerr::ListFile;
    const ArcSelection selection(rest.specs);
    const ExtractTarget::Options options {line.switches().contains(QStringLiteral("-j")), line.has("-o")};
    if (!zip || needsLibarchive(zip.get())) {
        zip.reset();
        return extracting ? extractTo(archive, rest, options, output)
                          : LibarchiveFormat::extract(archive, selection, nullptr, output);
    }
    if (!extracting)
        return extract(zip.get(), selection, nullptr, output);
    ExtractTarget target(rest.target, options, &output);
    if (const int code = target.begin())
        return code;
    return extract(zip.get(), selection, &target, output);
}

} // namespace arckit
