/*
 * Drives UnAce through its open, read-header, process-file, set-password and close calls, with no
 * command line. Checking and listing open the archive, walk its headers and close it. Extraction
 * prepares the member list, then for each header reports progress, lets IsChosen pick the members
 * to extract, and answers password requests through the UI before retrying. ACEExtract wraps this
 * with its own prompts and warning boxes and returns a count; Extract returns the Status and uses
 * the caller's UI when one is given.
 */
#include "archiver/engine/cUnAce.h"

#include "archiver/engine/ArcError.h"
#include "archiver/engine/ExtractionProgress.h"
#include "archiver/engine/PromptRunUi.h"
#include "platform/archive/ArchiverLibrary.h"
#include "platform/archivers/ArchiverApi.h"
#include "platform/prompt/SystemMessageBox.h"

#include <QFile>

namespace {

void warn(const QString& text)
{
    platform::SystemMessageBox(text, QStringLiteral("ACE Message"), platform::MB_OK | platform::MB_ICONWARNING);
}

// ACEExtract's own questions: the password window through the prompt service, and its warning
// before a password is asked again.
class PromptUi : public PromptRunUi {
public:
    PromptUi() : PromptRunUi(QStringLiteral("Password")) {}
    // The warning comes first, then the same prompt as a first request.
    std::optional<QString> PasswordAgain(const QString& memberName) override
    {
        warn(QStringLiteral("Password is not correct ! Try it again."));
        return Password(memberName);
    }
};

} // namespace

cUnAce::cUnAce()
    : m_library(std::make_unique<platform::ArchiverLibrary>(QStringLiteral("UnAce.dll")))
{
}

cUnAce::~cUnAce() = default;

void* cUnAce::call(const char* name) const
{
    return m_library->symbol(name);
}

// Opens with 0 in the second field, where listing and extraction pass 1, and closes at once. The
// archive is valid only with a handle and an open result of 0.
bool cUnAce::CheckArchive(const QString& file) const
{
    auto open = reinterpret_cast<AceOpenArchiveFn>(call("ACEOpenArchive"));
    auto close = reinterpret_cast<AceCloseArchiveFn>(call("ACECloseArchive"));
    if (!open || !close)
        return false;
    const QByteArray path = file.toUtf8();
    AceOpenRecord record {path.constData(), 0, 1, {}};
    const ArcHandle handle = open(&record);
    if (handle)
        close(handle);
    return handle && record.openResult == 0;
}

bool cUnAce::readListing(const QString& file)
{
    auto open = reinterpret_cast<AceOpenArchiveFn>(call("ACEOpenArchive"));
    auto read = reinterpret_cast<AceReadHeaderFn>(call("ACEReadHeader"));
    auto close = reinterpret_cast<AceCloseArchiveFn>(call("ACECloseArchive"));
    if (!open || !read || !close)
        return false;
    const QByteArray path = file.toUtf8();
    AceOpenRecord record {path.constData(), 1, 1, {}};
    const ArcHandle handle = open(&record);
    if (!handle || record.openResult != 0)
        return false;
    AceHeaderRecord h {};
    while (read(handle, &h) == 0) {
        // Headers with the 0x10 attribute bit, which extraction treats as folders, are left out.
        if (h.attributes & 0x10)
            continue;
        Entry e;
        const QString name = QString::fromUtf8(h.fileName, int(qstrnlen(h.fileName, sizeof h.fileName)));
        // Either separator splits, and the path keeps the archive's own separators: "a/b.txt"
        // gives path "a/" and name "b.txt".
        const int slash = int(qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))));
        e.FilePath = slash < 0 ? QStringLiteral("\\") : name.left(slash + 1);
        e.FileName = name.mid(slash + 1);
        e.FileOriginal = GroupedSize(h.unpackedSize);
        e.FilePacked = GroupedSize(h.packedSize);
        // The ratio is the space saved: 1000 bytes packed to 250 show as "75.0%", and a zero
        // unpacked size shows as "100.0%".
        e.FileRatio = (h.unpackedSize ? QString::number((1.0 - double(h.packedSize) / h.unpackedSize) * 100.0, 'f', 1)
                                      : QStringLiteral("100.0")) + QLatin1Char('%');
        // The high 16 bits hold the date and the low 16 bits the time.
        const quint16 date = quint16(h.dateTime >> 16);
        const quint16 time = quint16(h.dateTime & 0xFFFF);
        e.FileDate = DosDateText(date);
        e.FILETIME = DosTimeText(time);
        e.FileAttr = QString::number(h.attributes);
        // Methods 0 and 1 are named; any other method leaves FileType empty.
        e.FileType = h.method == 0 ? QStringLiteral("STORED") : h.method == 1 ? QStringLiteral("LZ77") : QString();
        e.FileCRC = CrcText(h.crc);
        m_entries << e;
        if (!keepReading())
            break;
    }
    close(handle);
    return true;
}

// list is the one prepared by extract. "*.*" at its start takes everything. "*.ext" compares the
// first line's suffix regardless of case, so "*.txt" takes "doc\a.TXT". Otherwise a member is
// taken when one of its leading paths, followed by CR LF, is in the list, so "doc\r\n" takes
// "doc\a.txt".
bool cUnAce::IsChosen(const QString& list, const QString& fullName)
{
    if (list.startsWith(QLatin1String("*.*")))
        return true;
    if (list.startsWith(QLatin1String("*.")))
        return fullName.endsWith(list.mid(1).section(QLatin1Char('\r'), 0, 0), Qt::CaseInsensitive);
    const QStringList parts = fullName.split(QLatin1Char('\\'));
    QString prefix;
    for (const QString& part : parts) {
        prefix += (prefix.isEmpty() ? QString() : QStringLiteral("\\")) + part;
        if (list.contains(prefix + QStringLiteral("\r\n")))
            return true;
    }
    return false;
}

common::Status cUnAce::extractAll(quint32 handle, const QString& dir, const QString& list, bool useFolder,
    ArcRunUi& ui, ExtractionProgress& progress, int& count)
{
    auto read = reinterpret_cast<AceReadHeaderFn>(call("ACEReadHeader"));
    auto process = reinterpret_cast<AceProcessFileFn>(call("ACEProcessFile"));
    auto setPassword = reinterpret_cast<AceSetPasswordFn>(call("ACESetPassword"));
    AceHeaderRecord h {};
    while (read(handle, &h) == 0) {
        QString name = QString::fromUtf8(h.fileName, int(qstrnlen(h.fileName, sizeof h.fileName)));
        name.replace(QLatin1Char('/'), QLatin1Char('\\'));
        // The library unpacks a member in one call: a cancel is heard between members.
        if (!progress.Report(QString(name).replace(u'\\', u'/'), count, 0))
            return common::Error {arcerr::UserCancel, name};
        const bool folder = h.attributes & 0x10;
        // Operation 2 goes to chosen non-folder members and 0 to the rest, folders included; only
        // a 0 result for operation 2 adds to count.
        const int operation = !folder && IsChosen(list, name) ? 2 : 0;
        // With dir "out/" and member "a\b.txt", useFolder gives "out/a/b.txt" and otherwise
        // "out/b.txt"; folders always keep their full name.
        const QString part = useFolder ? name : name.mid(name.lastIndexOf(QLatin1Char('\\')) + 1);
        QString target = dir + (folder ? name : part);
        const QByteArray destination = target.replace(QLatin1Char('\\'), QLatin1Char('/')).toUtf8();
        for (;;) {
            const int result = process(handle, operation, destination.constData());
            if (result == 0) {
                count += operation == 2 ? 1 : 0;
                break;
            }
            // Result 11 moves on to the next member without counting this one.
            if (result == 11)
                break;
            // Result 9 asks through PasswordAgain and 131 through Password; after ACESetPassword
            // the same member is processed again.
            if (result == 9 || result == 131) {
                const std::optional<QString> password = result == 9 ? ui.PasswordAgain(name) : ui.Password(name);
                // No password, or an empty one, ends the whole extraction with the same status a
                // finished walk returns, and count holds the members extracted so far.
                if (!password || password->isEmpty())
                    return {};
                setPassword(handle, password->toUtf8().constData());
                continue;
            }
            if (result == 132)
                return common::Error {ArcError::AceUnknownMethod, name};
            return common::Error {ArcError::AceFailed, QStringLiteral("%1 %2 %3").arg(result).arg(h.method).arg(name)};
        }
    }
    return {};
}

common::Status cUnAce::extract(const QString& archive, const QString& dir, const QString& list, bool useFolder,
    ArcRunUi& ui, int& count)
{
    // count starts at 0, so after any failure it tells how many members were extracted before it.
    count = 0;
    QString names = list;
    // An "@file" list reads at most 16 MiB of names, which are empty when the file cannot be
    // opened, and rejoins the lines with CR LF.
    if (names.startsWith(QLatin1Char('@'))) {
        QFile file(names.mid(1));
        names = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.read(16 * 1024 * 1024)) : QString();
        names = names.split(QLatin1Char('\n')).replaceInStrings(QStringLiteral("\r"), QString()).join(QStringLiteral("\r\n"));
    }
    names.remove(QLatin1Char('"'));
    names.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // Removing "\*.*" turns "docs\*.*" into the folder name docs, which IsChosen matches as a
    // leading path.
    names.remove(QStringLiteral("\\*.*"));
    QString folder = dir;
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('/');
    auto open = reinterpret_cast<AceOpenArchiveFn>(call("ACEOpenArchive"));
    auto close = reinterpret_cast<AceCloseArchiveFn>(call("ACECloseArchive"));
    // A missing call is reported as CannotOpenArchive, the same as a failed open.
    if (!open || !close || !call("ACEReadHeader") || !call("ACEProcessFile") || !call("ACESetPassword"))
        return common::Error {arcerr::CannotOpenArchive, archive};
    const QByteArray path = archive.toUtf8();
    AceOpenRecord record {path.constData(), 1, 1, {}};
    const ArcHandle handle = open(&record);
    if (!handle || record.openResult != 0)
        return common::Error {arcerr::CannotOpenArchive, archive};
    ExtractionProgress progress(ui, archive);
    const common::Status status = extractAll(handle, folder, names, useFolder, ui, progress, count);
    close(handle);
    return status;
}

// Success gives the count, and CannotOpenArchive gives -1 without a box. Any other failure, a
// cancel included, shows its detail or the unknown-method text and still returns the members
// extracted before it.
int cUnAce::ACEExtract(const QString& sArcFile, const QString& sArcDir, const QString& sArcList, bool bUseFolder)
{
    PromptUi ui;
    int count = 0;
    const common::Status status = extract(sArcFile, sArcDir, sArcList, bUseFolder, ui, count);
    if (status)
        return count;
    const common::Error& error = status.error();
    if (error.code == arcerr::CannotOpenArchive)
        return -1;
    warn(error.code == ArcError::AceUnknownMethod ? QStringLiteral("Unknown compression method !") : error.detail);
    return count;
}

common::Status cUnAce::Extract(const QString& command, const QString& archive, const QString& target,
    const QString& list, ArcRunUi* ui)
{
    PromptUi prompts;
    int count = 0;
    // Only "-d", in any case, keeps the members' folders; without a caller UI the local prompts
    // answer.
    return extract(archive, target, list, command.toUpper() == QStringLiteral("-D"), ui ? *ui : prompts, count);
}
