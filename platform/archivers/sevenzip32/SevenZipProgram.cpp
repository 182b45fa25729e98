/*
 * Drives the external 7z program through QProcess for what the libarchive path cannot do. It finds
 * the executable on PATH, lists an archive in technical form and parses that listing into members,
 * and probes a password by testing one encrypted member. It also streams every member's data
 * through one extraction to standard output and packs encrypted archives. Every run goes through
 * start, which sets a UTF-8 C locale and writes the password line to the program's input.
 * outcomeOf turns the exit code and the output text into Ok, WrongPassword or Failed.
 */
#include "platform/archivers/sevenzip32/SevenZipProgram.h"

#include "platform/archivers/ArchiverApi.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace arckit {
namespace {

// Returns a process the caller owns and must delete, or null when the program could not start.
QProcess* start(const QStringList& arguments, const QByteArray& password, const QString& folder = {})
{
    auto* process = new QProcess;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A fixed C.UTF-8 locale keeps the program's output in one encoding and form for the parsing
    // below.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process->setProcessEnvironment(environment);
    if (!folder.isEmpty())
        process->setWorkingDirectory(folder);
    process->start(SevenZipProgram::path(), arguments);
    if (!process->waitForStarted()) {
        delete process;
        return nullptr;
    }
    // Asked for only when the archive is encrypted; otherwise the line is never read.
    process->write(password + '\n');
    // Closing the input means a program that asks a second time meets end of input instead of
    // waiting.
    process->closeWriteChannel();
    return process;
}

struct Finished {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Finished runToEnd(const QStringList& arguments, const QByteArray& password, const QString& folder = {})
{
    std::unique_ptr<QProcess> process(start(arguments, password, folder));
    Finished result;
    if (!process)
        return result;
    // Waits with no time limit.
    process->waitForFinished(-1);
    result.out = process->readAllStandardOutput();
    result.err = process->readAllStandardError();
    // A crash counts as exit code -1, the same as a program that never started.
    result.exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    return result;
}

// "A -rw-r--r--", "D drwxr-xr-x", "A lrwxrwxrwx": the POSIX mode from the letters after the space.
quint32 modeOf(const QByteArray& attributes, bool folder)
{
    // Without a space, indexOf gives -1 and the whole text is taken.
    const QByteArray text = attributes.mid(attributes.indexOf(' ') + 1);
    // Any other length falls back to 040755 for folders and 0100644 for files.
    if (text.size() != 10)
        return folder ? 040755 : 0100644;
    quint32 mode = text[0] == 'd' ? 040000 : text[0] == 'l' ? 0120000 : 0100000;
    // Each of the nine letters that is not '-' sets its bit, from 0400 down to 01, so "-rw-r--r--"
    // gives 0100644.
    for (int i = 0; i < 9; ++i)
        if (text[1 + i] != '-')
            mode |= 1u << (8 - i);
    return mode;
}

SevenZipProgram::Member memberOf(const QHash<QByteArray, QByteArray>& fields)
{
    SevenZipProgram::Member m;
    const QByteArray attributes = fields.value("Attributes");
    ArcEntry& e = m.entry;
    // Either the attribute letter D or a Folder field of "+" marks a folder, and its name gets a
    // trailing slash.
    e.folder = attributes.startsWith('D') || fields.value("Folder") == "+";
    e.name = fields.value("Path");
    if (e.folder && !e.name.endsWith('/'))
        e.name += '/';
    m.mode = modeOf(attributes, e.folder);
    e.original = fields.value("Size").toULongLong();
    e.packedKnown = !fields.value("Packed Size").isEmpty();
    e.packed = e.packedKnown ? fields.value("Packed Size").toULongLong() : 0;
    bool crc = false;
    // The CRC is read as hex. An absent or unparsable value leaves crcKnown false, so no check is
    // made.
    e.crc = fields.value("CRC").toUInt(&crc, 16);
    e.crcKnown = crc;
    // Only the first 19 characters are parsed, dropping any fraction of a second. An unparsable
    // time leaves mtime untouched.
    const QDateTime when = QDateTime::fromString(QString::fromLatin1(fields.value("Modified").left(19)),
        QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (when.isValid())
        e.mtime = std::time_t(when.toSecsSinceEpoch());
    // A negative time is stored as 0 in the DOS fields.
    toDosDateTime(e.mtime < 0 ? 0 : e.mtime, e.dosDate, e.dosTime);
    e.attribute = attributeText(m.mode, e.name, e.folder);
    m.method = fields.value("Method");
    // The entry shows at most 7 characters of the method, while Member keeps all of it for
    // libarchiveUnpacks.
    e.method = m.method.left(7);
    m.encrypted = fields.value("Encrypted") == "+";
    return m;
}

// The technical listing: the archive's own block, a line of dashes, then a block per member.
QList<SevenZipProgram::Member> parseListing(const QByteArray& text)
{
    QList<SevenZipProgram::Member> members;
    // Fields before the dashes describe the archive itself and are skipped. The 12 skipped
    // characters are the dashes line with its two newlines.
    const qsizetype start = text.indexOf("\n----------\n");
    if (start < 0)
        return members;
    QHash<QByteArray, QByteArray> fields;
    for (const QByteArray& line : text.mid(start + 12).split('\n')) {
        // A blank line ends a block, and only blocks with a Path become members.
        if (line.trimmed().isEmpty()) {
            if (fields.contains("Path"))
                members << memberOf(fields);
            fields.clear();
            continue;
        }
        const qsizetype equals = line.indexOf(" = ");
        if (equals > 0)
            fields.insert(line.left(equals), line.mid(equals + 3));
        else if (line.endsWith(" ="))
            fields.insert(line.left(line.size() - 2), QByteArray());
    }
    // The last block may end without a blank line.
    if (fields.contains("Path"))
        members << memberOf(fields);
    return members;
}

SevenZipProgram::Outcome outcomeOf(const Finished& run)
{
    if (run.exitCode == 0)
        return SevenZipProgram::Outcome::Ok;
    // A wrong password is told apart from other failures only by the program's text, on either
    // channel.
    return run.err.contains("Wrong password") || run.out.contains("Wrong password")
        ? SevenZipProgram::Outcome::WrongPassword
        : SevenZipProgram::Outcome::Failed;
}

} // namespace

// Every coder named in the method must be one libarchive knows, and PPMD together with any filter
// is refused. "LZMA2:24 BCJ" passes; "PPMD:o6 BCJ" and "Deflate64" do not.
bool SevenZipProgram::libarchiveUnpacks(const QByteArray& method)
{
    // BCJ2 is left out too: libarchive holds each of its streams whole in memory, as large as the
    // archive declares them; the program streams them.
    static const QList<QByteArray> coders {"Copy", "LZMA", "LZMA2", "PPMD", "BCJ", "Delta", "Deflate", "BZip2", "ARM",
        "ARMT", "PPC", "SPARC", "IA64", "7zAES"};
    static const QList<QByteArray> filters {"BCJ", "Delta", "ARM", "ARMT", "PPC", "SPARC", "IA64"};
    bool ppmd = false;
    bool filtered = false;
    for (const QByteArray& token : method.split(' ')) {
        const QByteArray coder = token.split(':').first();
        if (coder.isEmpty())
            continue;
        if (!coders.contains(coder))
            return false;
        ppmd = ppmd || coder == "PPMD";
        filtered = filtered || filters.contains(coder);
    }
    return !(ppmd && filtered);
}

QString SevenZipProgram::path()
{
    // The first of 7z, 7za and 7zz found on PATH is used; the result is empty when none is found.
    for (const char* name : {"7z", "7za", "7zz"})
        if (const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name)); !found.isEmpty())
            return found;
    return {};
}

SevenZipProgram::Listing SevenZipProgram::list(const QString& archive, const QByteArray& password)
{
    // -slt gives the technical listing parseListing reads, and "--" stops an archive name that
    // begins with '-' from being taken as a switch.
    const Finished run = runToEnd({QStringLiteral("l"), QStringLiteral("-slt"), QStringLiteral("--"), archive}, password);
    Listing listing;
    listing.outcome = outcomeOf(run);
    // Members are parsed only when the listing succeeded.
    if (listing.outcome == Outcome::Ok)
        listing.members = parseListing(run.out);
    return listing;
}

SevenZipProgram::Outcome SevenZipProgram::testPassword(const QString& archive, const QList<Member>& members,
    const QByteArray& password)
{
    // Only the first encrypted file is tested, so the probe never unpacks the whole archive.
    // Without such a file there is nothing to prove, and the result is Ok.
    const auto first = std::find_if(members.cbegin(), members.cend(),
        [](const Member& m) { return m.encrypted && !m.entry.folder; });
    if (first == members.cend())
        return Outcome::Ok;
    // Wildcards in names are taken as they are.
    const Finished run = runToEnd({QStringLiteral("t"), QStringLiteral("-spd"), QStringLiteral("--"), archive,
                                      QString::fromUtf8(first->entry.name)},
        password);
    // A CRC error during the test is counted as a wrong password as well.
    return outcomeOf(run) == Outcome::Ok ? Outcome::Ok
        : run.err.contains("CRC") || outcomeOf(run) == Outcome::WrongPassword ? Outcome::WrongPassword
                                                                              : Outcome::Failed;
}

SevenZipProgram::Stream::Stream(const QString& archive, const QByteArray& password)
    : m_process(start({QStringLiteral("x"), QStringLiteral("-so"), QStringLiteral("--"), archive}, password))
{
    if (m_process)
        m_process->setReadChannel(QProcess::StandardOutput);
}

SevenZipProgram::Stream::~Stream()
{
    // A stream dropped before its end kills the program and waits for it, so the process does not
    // outlive the Stream.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished(-1);
    }
}

qint64 SevenZipProgram::Stream::read(char* data, qint64 size)
{
    if (!m_process)
        return -1;
    // Waits in one-second steps until data arrives. It returns 0 only once the program has exited
    // with nothing left to read.
    while (m_process->bytesAvailable() == 0) {
        if (m_process->state() == QProcess::NotRunning)
            return 0;
        m_process->waitForReadyRead(1000);
        // The program's messages are not read: they must not fill the pipe and stop it.
        m_process->readAllStandardError();
    }
    // May return fewer bytes than asked for.
    return m_process->read(data, size);
}

bool SevenZipProgram::Stream::succeeded()
{
    if (!m_process)
        return false;
    // Blocks until the program exits; success means a normal exit with code 0.
    m_process->waitForFinished(-1);
    return m_process->exitStatus() == QProcess::NormalExit && m_process->exitCode() == 0;
}

int SevenZipProgram::pack(const QString& archive, const QString& base, const QStringList& names, int level,
    const QByteArray& password)
{
    if (path().isEmpty())
        return arcerr::Unsupported;
    QTemporaryFile list;
    if (!list.open())
        return arcerr::TempFile;
    // No "--": after it "@list" would be a name. The archive's path is absolute, never a switch.
    list.write(names.join(QLatin1Char('\n')).toUtf8() + '\n');
    list.flush();
    // -p without a value makes the program read the password from its input, which start supplies.
    // -mhe=on encrypts the headers too. The working folder is base, so the names are taken
    // relative to it.
    const Finished run = runToEnd({QStringLiteral("a"), QStringLiteral("-t7z"), QStringLiteral("-mx%1").arg(level),
                                      QStringLiteral("-mhe=on"), QStringLiteral("-p"), QStringLiteral("-scsUTF-8"),
                                      QStringLiteral("-spd"), QFileInfo(archive).absoluteFilePath(), u'@' + list.fileName()},
        password, base);
    // Exit code 8 maps to NoMemory; any other failure is reported as a write error.
    return run.exitCode == 0 ? 0 : run.exitCode == 8 ? arcerr::NoMemory : arcerr::WriteError;
}

} // namespace arckit
