/*
 * Carries out the ZpInit/ZpSetOptions/ZpArchive calls on top of libzip. setFunctions and
 * setOptions store the caller's callbacks and options; archive reads both, so they must come
 * first. archive then does one of three things: delete matching entries, repair (reopen with a
 * consistency check), or collect the given names into sources and add them. finish closes the
 * archive with progress dots and cancelling wired to the caller's service callback, then sets the
 * traditional encryption flags and removes moved sources.
 */
#include "platform/archivers/infozip32/ZipWriter.h"

#include "platform/archivers/infozip32/ZipCryptoSource.h"
#include "platform/archivers/kit/ArcSelection.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace arckit {

// libzip reports a fraction of the work. With m_totalBytes 100000 and fraction 0.7, bytes is
// 70000, so dots go out while (n+1)*32768 ≤ 70000, two in all. m_dotsPrinted carries the count
// between calls.
void zipProgress(zip_t*, double fraction, void* self)
{
    auto* writer = static_cast<ZipWriter*>(self);
    // In verbose mode every 32768 bytes packed print a dot, which the caller counts.
    const qint64 bytes = qint64(fraction * double(writer->m_totalBytes));
    while (writer->m_options.verbose && (writer->m_dotsPrinted + 1) * 32768 <= bytes) {
        ++writer->m_dotsPrinted;
        writer->print(".");
    }
}

int zipCancel(zip_t*, void* self)
{
    auto* writer = static_cast<ZipWriter*>(self);
    // A nonzero answer from the service callback cancels; zip_close then fails with
    // ZIP_ER_CANCELLED, which closeError maps to Interrupted.
    return writer->m_functions.service && writer->m_functions.service("", 0) != 0 ? 1 : 0;
}

namespace {

QRegularExpression namePattern(QString pattern)
{
    // "*.*" becomes "*" so it also matches names with no dot. "a?.txt" becomes the anchored,
    // case-insensitive "a.\.txt".
    pattern.replace(QLatin1String("*.*"), QLatin1String("*"));
    QString expression;
    for (const QChar c : pattern)
        expression += c == QLatin1Char('*') ? QStringLiteral(".*")
            : c == QLatin1Char('?')         ? QStringLiteral(".")
                                            : QRegularExpression::escape(QString(c));
    return QRegularExpression(QRegularExpression::anchoredPattern(expression), QRegularExpression::CaseInsensitiveOption);
}

bool hasWildcard(const QString& name)
{
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

int closeError(zip_t* zip)
{
    switch (zip_error_code_zip(zip_get_error(zip))) {
    case ZIP_ER_CANCELLED: return ZipWriter::Interrupted;
    case ZIP_ER_OPEN:
    case ZIP_ER_READ: return ZipWriter::CannotRead;
    case ZIP_ER_TMPOPEN: return ZipWriter::TempFile;
    case ZIP_ER_WRITE: return ZipWriter::WriteFile;
    case ZIP_ER_RENAME: return ZipWriter::CannotCreate;
    // Out of memory is returned as the bare code 4.
    case ZIP_ER_MEMORY: return 4;
    default: return ZipWriter::Structure;
    }
}

} // namespace

void ZipWriter::setFunctions(const ZpUserFunctions* functions)
{
    // A null pointer clears every callback, so each later use checks for null.
    m_functions = functions ? *functions : ZpUserFunctions {};
}

void ZipWriter::setOptions(const ZpOptions* options)
{
    m_options = options ? *options : ZpOptions {};
    // The texts belong to the caller: keep a copy, drop the pointers.
    m_root = m_options.rootFolder ? QFile::decodeName(m_options.rootFolder) : QString();
    // date and tempFolder are dropped without being copied.
    m_options.date = m_options.rootFolder = m_options.tempFolder = nullptr;
    // The trailing "/" lets root + name form a path and makes root a clean prefix to strip.
    if (!m_root.isEmpty() && !m_root.endsWith(QLatin1Char('/')))
        m_root += QLatin1Char('/');
}

void ZipWriter::print(const QByteArray& text) const
{
    if (!m_functions.print)
        return;
    // The print callback takes a non-const buffer, so it gets a copy.
    QByteArray copy = text;
    m_functions.print(copy.data(), static_cast<unsigned long>(copy.size()));
}

bool ZipWriter::wanted(const QString& name) const
{
    // Names starting with "." count as hidden and are left out unless systemAndHidden is set.
    return m_options.systemAndHidden || !name.startsWith(QLatin1Char('.'));
}

ZipWriter::Source ZipWriter::sourceFor(const QString& path, const QString& strip) const
{
    const QFileInfo info(path);
    Source s;
    s.path = path;
    s.folder = info.isDir() && !info.isSymLink();
    s.size = s.folder ? 0 : info.size();
    s.mtime = info.lastModified().toSecsSinceEpoch();
    // With strip "/home/u/", "/home/u/docs/a.txt" becomes "docs/a.txt", and "a.txt" with
    // junkFolderNames. A folder's member gets a trailing "/".
    QString member = path.startsWith(strip) ? path.mid(strip.size()) : path;
    while (member.startsWith(QLatin1Char('/')))
        member.remove(0, 1);
    while (member.endsWith(QLatin1Char('/')))
        member.chop(1);
    if (m_options.junkFolderNames)
        member = member.mid(member.lastIndexOf(QLatin1Char('/')) + 1);
    s.member = QFile::encodeName(member) + (s.folder ? "/" : "");
    return s;
}

void ZipWriter::collectFolder(const QString& folder, const QString& pattern, const QString& strip, QList<Source>& out) const
{
    QDir::Filters filters = QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot;
    if (m_options.systemAndHidden)
        filters |= QDir::Hidden | QDir::System;
    const QRegularExpression match = namePattern(pattern);
    // The pattern filters files only; subfolders are walked with the same pattern when recurse is
    // set.
    const QFileInfoList entries = QDir(folder).entryInfoList(filters, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (!wanted(entry.fileName()))
            continue;
        if (entry.isDir() && !entry.isSymLink()) {
            if (!m_options.recurse)
                continue;
            if (!m_options.noFolderEntries && !m_options.junkFolderNames)
                out << sourceFor(entry.filePath(), strip);
            collectFolder(entry.filePath(), pattern, strip, out);
        } else if (entry.isFile() && match.match(entry.fileName()).hasMatch()) {
            out << sourceFor(entry.filePath(), strip);
        }
    }
    // Names from unlistedEntries are added when they pass the same hidden and pattern checks.
    for (const QString& lost : unlistedEntries(folder))
        if (wanted(QFileInfo(lost).fileName()) && match.match(QFileInfo(lost).fileName()).hasMatch())
            out << sourceFor(lost, strip);
}

void ZipWriter::collectPath(const QString& path, const QString& strip, QList<Source>& out) const
{
    // Links to folders are not followed: they may loop or lead out of what was chosen.
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink()) {
        out << sourceFor(path, strip);
        if (m_options.recurse)
            collectFolder(path, QStringLiteral("*"), strip, out);
    } else if (info.isFile()) {
        out << sourceFor(path, strip);
    }
}

QList<ZipWriter::Source> ZipWriter::collect(const QStringList& names) const
{
    QList<Source> out;
    for (const QString& given : names) {
        // Absolute names (full-path packing) keep their folders; others are below the root.
        const bool absolute = given.startsWith(QLatin1Char('/'));
        const QString front = absolute ? QString() : m_root;
        const QString strip = absolute ? QStringLiteral("/") : m_root;
        // A name that exists as given is taken literally, before any wildcard or "\" handling.
        if (!given.endsWith(QLatin1Char('/')) && !given.endsWith(QLatin1Char('\\')) && existsAsGiven(front + given)) {
            collectPath(front + given, strip, out);
            continue;
        }
        QString name = QString(given).replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (name.endsWith(QLatin1Char('/')))
            name += QLatin1String("*.*");
        const QString path = front + name;
        const int slash = path.lastIndexOf(QLatin1Char('/'));
        const QString last = path.mid(slash + 1);
        if (hasWildcard(last)) {
            const QString folder = path.left(slash + 1);
            // The wildcard's own folder gets an entry, unless it is the root, and only when
            // recursing with folder entries allowed.
            if (folder != m_root && QFileInfo(folder).isDir() && m_options.recurse && !m_options.noFolderEntries
                && !m_options.junkFolderNames)
                out << sourceFor(folder, strip);
            // A path with no "/" leaves folder empty, and "/" is listed instead.
            collectFolder(folder.isEmpty() ? QStringLiteral("/") : folder, last, strip, out);
        } else {
            collectPath(path, strip, out);
        }
    }
    return uniqueMembers(out);
}

bool ZipWriter::askPassword(const QByteArray& member)
{
    // One password serves every member of this call; archive clears it at the start.
    if (!m_password.isEmpty())
        return true;
    if (!m_functions.password)
        return false;
    char buffer[256] = {};
    if (m_functions.password(buffer, sizeof buffer, "Enter password: ", member.constData()) != 0)
        return false;
    // qstrnlen bounds the length, so an answer with no NUL is cut at 256 bytes; an empty answer
    // counts as refused.
    m_password = QByteArray(buffer, int(qstrnlen(buffer, sizeof buffer)));
    return !m_password.isEmpty();
}

void ZipWriter::askComment(zip_t* zip)
{
    if (!m_options.comment || !m_functions.comment)
        return;
    QByteArray buffer(32768, '\0');
    m_functions.comment(buffer.data());
    // The length is capped at size − 1, so a buffer the callback fills completely still ends
    // inside it.
    const QByteArray text(buffer.constData(), int(qstrnlen(buffer.constData(), size_t(buffer.size() - 1))));
    if (!text.isEmpty())
        zip_set_archive_comment(zip, text.constData(), zip_uint16_t(std::min<qsizetype>(text.size(), 65535)));
}

bool ZipWriter::addOne(zip_t* zip, const Source& s, int& added)
{
    const zip_int64_t existing = zip_name_locate(zip, s.member.constData(), 0);
    zip_stat_t st;
    zip_stat_init(&st);
    const bool present = existing >= 0 && zip_stat_index(zip, zip_uint64_t(existing), 0, &st) == 0;
    // DOS times have two-second steps: an entry that close counts as up to date.
    const bool upToDate = present && st.mtime + 1 >= s.mtime;
    // freshen only replaces members that are present and out of date; update skips members that
    // are current; a folder already present is left alone. Skipping counts as success.
    if ((m_options.freshen && (!present || upToDate)) || (m_options.update && upToDate) || (s.folder && present))
        return true;
    zip_int64_t index = existing;
    if (s.folder) {
        index = zip_dir_add(zip, s.member.constData(), ZIP_FL_ENC_UTF_8);
    } else {
        const int level = m_options.level - '0';
        zip_source_t* source = !m_options.encrypt ? zip_source_file(zip, QFile::encodeName(s.path).constData(), 0, 0)
            : askPassword(s.member)            ? zipCryptoSource(zip, s.path, level, m_password)
                                               : nullptr;
        if (!source)
            return false;
        // When libzip refuses a source it does not take it, so the source is freed here.
        if (present && zip_file_replace(zip, zip_uint64_t(existing), source, ZIP_FL_ENC_UTF_8) != 0) {
            zip_source_free(source);
            return false;
        }
        if (!present && (index = zip_file_add(zip, s.member.constData(), source, ZIP_FL_ENC_UTF_8)) < 0) {
            zip_source_free(source);
            return false;
        }
        // Encrypted data always comes deflated from zipCryptoSource, so only plain level 0 is
        // stored.
        const bool stored = level == 0 && !m_options.encrypt;
        zip_set_file_compression(zip, zip_uint64_t(index), stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, zip_uint32_t(level));
        // The bytes come encrypted; a replaced member must not be taken for one libzip encrypts.
        if (m_options.encrypt) {
            zip_file_set_encryption(zip, zip_uint64_t(index), ZIP_EM_NONE, nullptr);
            // The member is remembered for markEncrypted after close.
            m_encrypted.insert(s.member);
        }
    }
    // Reached with a negative index only when zip_dir_add fails.
    if (index < 0)
        return false;
    zip_file_set_mtime(zip, zip_uint64_t(index), s.mtime, 0);
    const mode_t mode = QFileInfo(s.path).isDir() ? (S_IFDIR | 0755) : (S_IFREG | 0644);
    // The Unix mode is kept in the high 16 bits of the external attributes.
    zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, zip_uint32_t(mode) << 16);
    print((present ? (m_options.freshen ? "freshening: " : "updating: ") : "  adding: ") + s.member);
    ++added;
    return true;
}

int ZipWriter::addAll(zip_t* zip, const QList<Source>& sources)
{
    int added = 0;
    m_totalBytes = 0;
    for (const Source& s : sources) {
        if (!addOne(zip, s, added))
            return m_options.encrypt && m_password.isEmpty() ? Interrupted : CannotRead;
        // The byte total feeds zipProgress during zip_close, where libzip does the actual packing.
        m_totalBytes += s.size;
        if (m_functions.service && m_functions.service(s.member.constData(), static_cast<unsigned long>(s.size)) != 0)
            return Interrupted;
    }
    // NothingToDo when every source was skipped as current.
    return added == 0 ? NothingToDo : Ok;
}

int ZipWriter::deleteEntries(zip_t* zip, const QStringList& names)
{
    const ArcSelection selection(names);
    int deleted = 0;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(zip, zip_uint64_t(i), 0);
        if (!name || !selection.matches(name))
            continue;
        print(QByteArray("deleting: ") + name);
        // zip_delete only marks the entry, so the indexes stay valid for the rest of the loop.
        zip_delete(zip, zip_uint64_t(i));
        ++deleted;
        if (m_functions.service && m_functions.service(name, 0) != 0)
            return Interrupted;
    }
    return deleted == 0 ? NothingToDo : Ok;
}

int ZipWriter::finish(zip_t* zip, const QByteArray& path, const QList<Source>& moved)
{
    m_dotsPrinted = 0;
    // The callbacks are registered now because libzip reads, packs and writes only inside
    // zip_close; 0.001 asks for a report at every 0.1%.
    zip_register_progress_callback_with_state(zip, 0.001, zipProgress, nullptr, this);
    zip_register_cancel_callback_with_state(zip, zipCancel, nullptr, this);
    if (zip_close(zip) != 0) {
        const int code = closeError(zip);
        // zip_discard drops the handle without writing, leaving an existing archive as it was.
        zip_discard(zip);
        return code;
    }
    // The flags can be set only after close, once libzip has written the file.
    if (!m_encrypted.isEmpty() && !markEncrypted(QFile::decodeName(path), m_encrypted))
        return WriteFile;
    // Moving: the sources go once the archive is safely written.
    if (!moved.isEmpty() && !removePackedSources(QFile::decodeName(path), moved))
        return WriteFile;
    return Ok;
}

int ZipWriter::archive(int count, const char* archivePath, const ZpNames* names)
{
    // count includes names->name[0], which is skipped: count 3 uses names 1 and 2, and count 1
    // leaves nothing to do.
    if (!archivePath || !names || count < 1 || count > ZpMaxNames)
        return BadArgument;
    QStringList list;
    for (int i = 1; i < count; ++i)
        if (names->name[i] && *names->name[i])
            list << QFile::decodeName(names->name[i]);
    if (list.isEmpty())
        return NothingToDo;
    // Password and encrypted names are kept per call.
    m_password.clear();
    m_encrypted.clear();
    const QByteArray path = QFile::encodeName(QFile::decodeName(archivePath));
    const bool existing = QFileInfo::exists(QFile::decodeName(path));
    int error = 0;
    // Deleting and repairing need an archive that is already there.
    if ((m_options.deleteEntries || m_options.repair) && !existing)
        return MissingZip;
    // Repair opens with ZIP_CHECKCONS; a missing archive is created.
    zip_t* zip = zip_open(path.constData(), existing ? (m_options.repair ? ZIP_CHECKCONS : 0) : ZIP_CREATE, &error);
    if (!zip)
        return existing ? Structure : CannotCreate;
    int code = Ok;
    if (m_options.deleteEntries) {
        code = deleteEntries(zip, list.replaceInStrings(QStringLiteral("\\"), QStringLiteral("/")));
    } else if (!m_options.repair) {
        // withoutArchive keeps the archive itself out of its own sources.
        const QList<Source> sources = withoutArchive(collect(list), QFile::decodeName(path));
        code = sources.isEmpty() ? NothingToDo : addAll(zip, sources);
        if (code == Ok) {
            askComment(zip);
            // With move set, the sources are handed on so finish removes them after a successful
            // write.
            return finish(zip, path, m_options.move ? sources : QList<Source> {});
        }
    }
    if (code != Ok) {
        // On any error the archive is discarded unchanged.
        zip_discard(zip);
        return code;
    }
    // Deleting and repairing also end by closing through finish.
    return finish(zip, path, {});
}

} // namespace arckit
