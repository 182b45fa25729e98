/*
 * Drives a Common Archivers Library by looking up each function at call time as the traits' prefix
 * plus a suffix, and a function the library lacks gives a neutral answer such as 0, false or empty
 * text. Commands leave their command line, return code and output in the State, which is the
 * driver's own unless a shared one is given. The listing walks OpenArchive, FindFirst/FindNext and
 * CloseArchive, turns each record into an Entry, and refines sizes and times through the Ex calls
 * when the library has them.
 */
#include "archiver/engine/cArchiverDriver.h"

#include "platform/archive/ArchiverLibrary.h"
#include "platform/core/FileName.h"
#include "platform/prompt/SystemMessageBox.h"

#include <QHash>


#include <cstring>

namespace {

// Built once on first use and shared by every driver; ErrorText looks codes up here.
const QHash<qint32, QString>& errorTexts()
{
    static const QHash<qint32, QString> texts {
        {0x8005, QStringLiteral("Not enough disk space to extract file")},
        {0x8006, QStringLiteral("Directory to extract file is read-only")},
        {0x8007, QStringLiteral("Skipped extraction by user request")},
        {0x800C, QStringLiteral("Archive file CRC error")},
        {0x800D, QStringLiteral("Can not open file to extraction")},
        {0x800E, QStringLiteral("More recent file already exists")},
        {0x800F, QStringLiteral("File not found at extraction directory")},
        {0x8012, QStringLiteral("Can not make directory")},
        {0x8013, QStringLiteral("Write error detected when extracting files")},
        {0x8014, QStringLiteral("Broken Huffman code in archive file")},
        {0x8015, QStringLiteral("Broken comment header in archive file")},
        {0x8016, QStringLiteral("CRC error in archive file")},
        {0x8017, QStringLiteral("Broken header in archive file")},
        {0x8018, QStringLiteral("Can not open archive file")},
        {0x8019, QStringLiteral("Archive file not in LZH format")},
        {0x801A, QStringLiteral("Error reading archive file")},
        {0x801B, QStringLiteral("File not in LZH format")},
        {0x801C, QStringLiteral("Illegal command")},
        {0x801D, QStringLiteral("Unable to allocate work heap memory")},
        {0x801E, QStringLiteral("Unable to allocate global memory")},
        {0x801F, QStringLiteral("DLL already running")},
        {0x8020, QStringLiteral("User cancel detected while extracting")},
        {0x8021, QStringLiteral("FindFirst() called before archive\r\nfile handle assigned by OpenArchive()")},
        {0x8022, QStringLiteral("FindNext() called before FindFirst().\r\nOr GetFileName() function called "
                                "before\r\nthese functions.")},
        {0x8023, QStringLiteral("Unsupported function called")},
        {0x8024, QStringLiteral("Illegal date or time format")},
        {0x8025, QStringLiteral("Unable to open temporary file")},
        {0x8026, QStringLiteral("Directory path too long")},
        {0x8027, QStringLiteral("Archive file is read only")},
        {0x8028, QStringLiteral("File already exists in the archive file")},
        {0x8029, QStringLiteral("Can not find LZH file in the specified directory")},
        {0x802A, QStringLiteral("Error reading batch file")},
        {0x802B, QStringLiteral("File name required")},
        {0x802C, QStringLiteral("Can not write back to temporary archive file")},
    };
    return texts;
}

} // namespace

// Without a shared State the driver owns one; with one, the caller's State must outlive the
// driver. m_ownState is declared before m_state, so m_state can point into it. The library is
// opened from m_traits because traits has already been moved.
cArchiverDriver::cArchiverDriver(cArchiverTraits traits, State* shared)
    : m_traits(std::move(traits))
    , m_ownState(shared ? nullptr : std::make_unique<State>())
    , m_state(shared ? shared : m_ownState.get())
    , m_library(std::make_unique<platform::ArchiverLibrary>(m_traits.libraryFile))
{
}

cArchiverDriver::~cArchiverDriver() = default;

// Prefix "UnZip" with suffix "GetVersion" looks up "UnZipGetVersion"; the empty suffix looks up
// the command function itself.
void* cArchiverDriver::resolve(const char* suffix) const
{
    return m_library->symbol((m_traits.prefix + suffix).constData());
}

// Code 0 has no text. Codes outside the table show in upper-case hexadecimal, so 0x8030 reads
// 'H8030' and -1 reads 'HFFFFFFFF'.
QString cArchiverDriver::ErrorText(qint32 code)
{
    if (code == 0)
        return {};
    if (const auto it = errorTexts().constFind(code); it != errorTexts().constEnd())
        return *it;
    return QStringLiteral("Unknown return code 'H%1'\r\nMaybe nothing to do.")
        .arg(QString::number(quint32(code), 16).toUpper());
}

void cArchiverDriver::setCommandLine(const QString& command)
{
    // With the defaults this is 256 × 81 + 324 = 21060 bytes; qMax keeps at least one byte when
    // MaxFileCount is zero or negative.
    const int size = m_state->MaxFileCount * m_traits.bufferPerFile + m_traits.bufferBase;
    QByteArray buffer(qMax(size, 1), '\0');
    qint32 result = arcerr::Unsupported;
    // The handler is set only when a callback was given and the library has SetProgressHandler. It
    // is removed after the command, so the library never calls back outside it.
    auto setProgress = m_commandProgress ? call<ArcSetProgressHandlerFn>("SetProgressHandler") : nullptr;
    if (setProgress)
        setProgress(&cArchiverDriver::commandProgressHandler, this);
    if (auto run = call<ArcCommandFn>("")) {
        // The CAB driver shows the busy pointer itself; that is the window's business here.
        result = run(m_state->hWnd, command.toUtf8().constData(), buffer.data(), quint32(buffer.size()));
    }
    if (setProgress)
        setProgress(nullptr, nullptr);
    // The state is updated even when the command function is missing, which leaves ReturnCode at
    // Unsupported and the output empty.
    m_state->commandLine = command;
    m_state->returnCode = result;
    // The text ends at the first NUL; with none, used equals the buffer size, which the step below
    // reads as output that filled the buffer.
    const int used = int(qstrnlen(buffer.constData(), size_t(buffer.size())));
    QString text = QString::fromUtf8(buffer.constData(), used);
    // These drivers drop the text of a failed command and mark full output with "[More...]"; the
    // others keep the text as written.
    if (m_traits.emptyOutputOnError) {
        if (result != 0)
            text.clear();
        else if (used == buffer.size())
            text += QStringLiteral("\n[More...]");
    }
    m_state->output = text;
}

// The library's context pointer is the driver given to SetProgressHandler; the callback's true
// becomes 1 and false becomes 0.
int cArchiverDriver::commandProgressHandler(void* driver, const char* member, std::int64_t done, std::int64_t total)
{
    const auto* self = static_cast<const cArchiverDriver*>(driver);
    return self->m_commandProgress(platform::DecodeFileName(QByteArray(member)), done, total) ? 1 : 0;
}

qint16 cArchiverDriver::Version() const
{
    auto version = call<ArcGetVersionFn>("GetVersion");
    return version ? qint16(version()) : qint16(0);
}

// Drivers with ownCursorMode only remember the flag, which is true until set; the others ask the
// library, and read false when GetCursorMode is missing.
bool cArchiverDriver::CursorMode() const
{
    if (m_traits.ownCursorMode)
        return m_cursorMode;
    auto get = call<ArcGetModeFn>("GetCursorMode");
    return get && get() != 0;
}

void cArchiverDriver::setCursorMode(bool on)
{
    if (m_traits.ownCursorMode) {
        m_cursorMode = on;
    } else if (auto set = call<ArcSetModeFn>("SetCursorMode")) {
        set(on ? 1 : 0);
    }
}

// A missing mode call reads as false, here and in Running.
bool cArchiverDriver::BackGroundMode() const
{
    auto get = call<ArcGetModeFn>("GetBackGroundMode");
    return get && get() != 0;
}

void cArchiverDriver::setBackGroundMode(bool on)
{
    if (auto set = call<ArcSetModeFn>("SetBackGroundMode"))
        set(on ? 1 : 0);
}

bool cArchiverDriver::Running() const
{
    auto get = call<ArcGetModeFn>("GetRunning");
    return get && get() != 0;
}

// checkMode lives in State, so drivers that share one State all check with the same mode.
bool cArchiverDriver::CheckArchive(const QString& file) const
{
    auto check = call<ArcCheckArchiveFn>("CheckArchive");
    return check && check(file.toUtf8().constData(), m_state->checkMode) != 0;
}

// The option, cut to 256 bytes, sits NUL-padded in a 257-byte buffer that the dialog may rewrite.
// A nonzero result returns the buffer up to its first NUL; zero, or a missing ConfigDialog,
// returns empty.
QString cArchiverDriver::ConfigDialog(const QString& option, qint16 mode)
{
    QByteArray buffer = option.toUtf8().left(256);
    buffer.append(QByteArray(257 - buffer.size(), '\0'));
    auto dialog = call<ArcConfigDialogFn>("ConfigDialog");
    const int result = dialog ? dialog(m_state->hWnd, buffer.data(), mode) : 0;
    m_state->returnCode = result;
    return result != 0 ? QString::fromUtf8(buffer.constData()) : QString();
}

// Either separator splits, and paths come back with backslashes and a trailing one:
// "dir/sub/a.txt" gives path "dir\sub\" and name "a.txt". A name without separators sits at "\". A
// colon after the last separator also starts the name.
void cArchiverDriver::splitName(const QString& fullName, Entry& entry)
{
    if (!fullName.contains(QLatin1Char('/')) && !fullName.contains(QLatin1Char('\\'))) {
        entry.FilePath = QStringLiteral("\\");
        entry.FileName = fullName;
        return;
    }
    QString name = fullName;
    name.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const int lastSeparator = name.lastIndexOf(QLatin1Char('\\'));
    const int nameStart = qMax(lastSeparator, int(name.lastIndexOf(QLatin1Char(':')))) + 1;
    entry.FileName = name.mid(nameStart);
    entry.FilePath = name.left(lastSeparator) + QLatin1Char('\\');
}

// Fixed-width text fields are read up to their first NUL or their full width. "a/b/c.txt" gives
// path "a\b\" and name "c.txt". The ratio counts tenths of a percent, so 452 shows as "45.2%", and
// attributes keep four lower-case characters.
cArchiverDriver::Entry cArchiverDriver::entryFromRecord(const ArcEntryRecord& record, const cArchiverTraits& traits)
{
    Entry entry;
    // Our libraries separate folders with "/" alone: a backslash left in a name is part of it (the
    // trail byte of a Shift-JIS character, say), and bytes that are not UTF-8 are kept as they are.
    const qsizetype length = qsizetype(qstrnlen(record.fileName, sizeof record.fileName));
    const QString name = platform::DecodeFileName(QByteArray(record.fileName, length));
    const int slash = int(name.lastIndexOf(QLatin1Char('/')));
    entry.FileName = name.mid(slash + 1);
    entry.FilePath = slash < 0 ? QStringLiteral("\\")
                               : name.left(slash).replace(QLatin1Char('/'), QLatin1Char('\\')) + QLatin1Char('\\');
    entry.FileOriginal = GroupedSize(record.originalSize);
    // What the archive does not tell stays empty: a made-up 0 would read as a fact.
    if (!(record.flag & arcflag::NoPackedSize)) {
        entry.FilePacked = GroupedSize(record.compressedSize);
        entry.FileRatio = QString::number(record.ratio / 10.0, 'f', 1) + QLatin1Char('%');
    }
    entry.FileDate = DosDateText(record.dosDate);
    entry.FILETIME = DosTimeText(record.dosTime);
    entry.FileAttr = QString::fromUtf8(record.attribute, int(qstrnlen(record.attribute, sizeof record.attribute)))
                         .left(4)
                         .toLower();
    QString method = QString::fromUtf8(record.method, int(qstrnlen(record.method, sizeof record.method)));
    entry.FileType = traits.methodChars > 0 ? method.left(traits.methodChars) : method;
    if (!(record.flag & arcflag::NoCrc))
        entry.FileCRC = CrcText(record.crc, traits.crcDigits);
    return entry;
}

// False only when a needed call is missing or OpenArchive gives a null handle. It is true once the
// archive is opened, even when the archive is empty or the reading is stopped, and the handle is
// closed in either case.
bool cArchiverDriver::readListing(const QString& file)
{
    auto open = call<ArcOpenArchiveFn>("OpenArchive");
    auto first = call<ArcFindFirstFn>("FindFirst");
    auto next = call<ArcFindNextFn>("FindNext");
    auto close = call<ArcCloseArchiveFn>("CloseArchive");
    if (!open || !first || !next || !close)
        return false;
    const ArcHandle handle = open(m_state->hWnd, file.toUtf8().constData(), 0);
    if (handle == 0)
        return false;
    // The record holds 32-bit sizes; libraries that know more tell the full ones.
    auto originalEx = call<ArcGetSizeExFn>("GetOriginalSizeEx");
    auto packedEx = call<ArcGetSizeExFn>("GetCompressedSizeEx");
    // And the time to the second where the record keeps even seconds only.
    auto timeEx = call<ArcGetWriteTimeExFn>("GetWriteTimeEx");
    ArcEntryRecord record {};
    // The same record is reused for each member; any nonzero answer from FindFirst or FindNext
    // ends the walk.
    for (int found = first(handle, "*.*", &record); found == 0; found = next(handle, &record)) {
        Entry entry = entryFromRecord(record, m_traits);
        // Each Ex value replaces the record's value only when its call exists and returns 0.
        std::int64_t value = 0;
        if (originalEx && originalEx(handle, &value) == 0)
            entry.FileOriginal = GroupedSize(quint64(value));
        if (packedEx && packedEx(handle, &value) == 0)
            entry.FilePacked = GroupedSize(quint64(value));
        if (timeEx && timeEx(handle, &value) == 0)
            setTimeTexts(value, entry);
        // The entry is appended before keepReading is asked, so the member read when a stop comes
        // stays in the listing.
        m_entries << entry;
        // A big compressed archive takes long: the window shows progress and may stop us.
        if (!keepReading())
            break;
    }
    close(handle);
    return true;
}

qint16 cArchiverDriver::SetArcFile(const QString& file)
{
    return loadListing(file, m_traits.kindName, [this](const QString& f) { return readListing(f); });
}
