/*
 * Drives the InfoZip32 library to add, freshen, update, move, delete or repair ZIP members. run
 * parses the command text into a Command, turns the CR LF list into names with PackNames and
 * installs a ZipRun as the single current run. start then sizes the progress bar, and archive
 * loads the library's entry points and calls ZpArchive over slices of the names. The four plain C
 * callbacks registered with ZpInit forward to the current ZipRun: printed lines drive the bar and
 * the per-action counters, service calls add file sizes and check for cancel, and password and
 * comment requests go to the ArcRunUi.
 */
#include "archiver/engine/mZip.h"

#include "archiver/engine/ArcError.h"
#include "archiver/engine/PromptRunUi.h"
#include "common/mmFile.h"
#include "common/mmFileFind.h"
#include "platform/archive/ArchiverLibrary.h"
#include "platform/archivers/ArchiverApi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <array>
#include <atomic>
#include <cstring>
#include <memory>

namespace mZip {
namespace {

// Slot 0 of the ZpNames record holds a copy of the first name, so each call carries one name fewer
// than the record has slots.
constexpr int MaxNamesPerCall = ZpMaxNames - 1;
const QString CrLf = QStringLiteral("\r\n");

// Strips one pair of enclosing double quotes: "a b.txt" gives a b.txt. A lone quote character, or
// a line quoted at one end only, is kept as it is.
QString unquoted(const QString& line)
{
    if (line.size() >= 2 && line.startsWith(u'"') && line.endsWith(u'"'))
        return line.mid(1, line.size() - 2);
    return line;
}

QStringList nonEmptyLines(const QString& list)
{
    // Empty lines are dropped, including the one after a trailing CR LF, and each kept line is
    // unquoted.
    QStringList out;
    for (const QString& line : list.split(CrLf))
        if (!line.isEmpty())
            out << unquoted(line);
    return out;
}

QString separatorOf(const QString& base)
{
    const QString sep = mmFile::Separator(base);
    // With no separator known for base, "/" is used.
    return sep.isEmpty() ? QStringLiteral("/") : sep;
}

platform::ArchiverLibrary& zipLibrary()
{
    // A function-local static, so the library object is made once on first use and shared by every
    // run.
    static platform::ArchiverLibrary library(QStringLiteral("InfoZip32.dll"));
    return library;
}

// One run of the engine: what the library's callbacks (plain C functions) report to.
class ZipRun {
public:
    // The separator is worked out once per run from base and used to rewrite "/" in the library's
    // printed names.
    ZipRun(const Command& command, const QString& base, ArcRunUi& ui)
        : m_command(command), m_base(base), m_sep(separatorOf(base)), m_ui(ui)
    {
    }

    void start(const QString& archive, const QStringList& names);
    int archive(const QString& archive, const QStringList& names);

    // The run the library's callbacks belong to; runs go on a worker, one at a time.
    static std::atomic<ZipRun*> current;
    static int onPrint(char* text, unsigned long size);
    static int onComment(char* buffer);
    static int onPassword(char* buffer, int size, const char* prompt, const char* name);
    static int onService(const char* name, unsigned long size);

private:
    bool deleting() const { return m_command.action == u'D'; }
    // Packing covers A, F, U and M: every action but deleting and repairing, and only these size
    // the bar by bytes on disk.
    bool packing() const { return m_command.action != u'D' && m_command.action != u'X'; }
    void setBar(qint64 value, qint64 max = -1);
    void print(QString text);
    void countAction(const QString& what, const QStringList& parts);
    int comment(char* buffer);
    void refreshSummary();
    int service(const QString& name);
    int password(char* buffer, int size, const QString& name);
    ZpOptions options(const QByteArray& root, const QByteArray& temp) const;

    Command m_command;
    QString m_base;
    QString m_sep;
    ArcRunUi& m_ui;
    qint64 m_value = 0;
    qint64 m_max = 0;
    qint64 m_processed = 0;
    std::array<int, 4> m_counts {};  // added, updated, freshened, deleted
    QByteArray m_password;           // asked once per run, however many library calls it takes
};

std::atomic<ZipRun*> ZipRun::current = nullptr;

// A negative value keeps the stored value and a maximum of 0 or less keeps the stored maximum. The
// UI still gets the arguments as passed, for example -1 for an unchanged maximum.
void ZipRun::setBar(qint64 value, qint64 max)
{
    if (value >= 0)
        m_value = value;
    if (max > 0)
        m_max = max;
    m_ui.SetPrg1(value, max);
}

void ZipRun::refreshSummary()
{
    static const std::array<const char*, 4> what {" files added, ", " files updated, ", " files freshened, ",
        " files deleted, "};
    QString text;
    // A counter counts the file in work too: the ones done are one fewer.
    for (size_t i = 0; i < what.size(); ++i)
        if (m_counts[i] >= 2)
            text += QString::number(m_counts[i] - 1) + QLatin1String(what[i]);
    if (text.endsWith(QLatin1String(", ")))
        text.chop(2);
    m_ui.Summary(text);
}

// Matches the upper-cased word before ": " against the four actions, counts it, shows its label
// and refreshes the summary. Only a line split into exactly two parts names a file: "adding:
// docs/a.txt" shows docs (compacted to 35 characters) and a.txt, lowercased, below base.
void ZipRun::countAction(const QString& what, const QStringList& parts)
{
    static const std::array<std::pair<const char*, const char*>, 4> actions {{{"ADDING", "Adding... "},
        {"UPDATING", "Updating... "}, {"FRESHENING", "Freshening... "}, {"DELETING", "Deleting... "}}};
    for (size_t i = 0; i < actions.size(); ++i) {
        if (what != QLatin1String(actions[i].first))
            continue;
        ++m_counts[i];
        m_ui.Action(QLatin1String(actions[i].second));
        refreshSummary();
        if (parts.size() == 2) {
            const QString full = mmFile::AddTrailingSeparator(m_base) + parts[1];
            m_ui.CurrentFile(mmFile::CompactPath(mmFile::ParentPart(full), 35).toLower(),
                mmFile::LastPart(full).toLower());
        }
    }
}

void ZipRun::print(QString text)
{
    // The text is cut at its first NUL, trimmed and given the run's separator, and stray CR and LF
    // inside are removed.
    text = mmFile::CutAtNul(text).trimmed().replace(u'/', m_sep);
    text.remove(u'\r').remove(u'\n');
    // A lone "." moves the bar on by a fixed 32768 without changing the maximum.
    if (text == QLatin1String(".")) {
        setBar(m_value + 32768);
        refreshSummary();
    } else if (text.contains(QLatin1String(": "))) {
        const QStringList parts = text.split(QStringLiteral(": "));
        const QString what = parts.first().toUpper();
        if (what == QLatin1String("BYTES")) {
            // For a "BYTES" line, the second space-separated word is added to the running total
            // and becomes the bar's value.
            m_processed += text.section(u' ', 1, 1).toLongLong();
            setBar(m_processed);
        } else if (what == QLatin1String("TOTAL BYTES")) {
            setBar(m_max);
        } else {
            countAction(what, parts);
        }
    }
}

// Returns 1 to ask the library to stop once the UI is canceled, and 0 otherwise.
int ZipRun::service(const QString& name)
{
    // The library also asks with no name while it writes, only to learn whether to stop.
    if (!name.isEmpty()) {
        if (deleting()) {
            const qint64 old = m_max;
            // When deleting, the value takes the previous maximum and the maximum grows by one, so
            // each named entry moves the bar while it stays one step short of full.
            setBar(old, old + 1);
        } else if (!m_command.verbose) {
            // When packing quietly, the size of the named file on disk is added to the bar. In
            // verbose runs the printed lines alone drive it.
            const QFileInfo file(mmFile::AddTrailingSeparator(m_base) + QString(name).replace(u'/', m_sep));
            if (file.isFile())
                setBar(m_value + file.size());
            refreshSummary();
        }
    }
    return m_ui.Canceled() ? 1 : 0;
}

int ZipRun::password(char* buffer, int size, const QString& name)
{
    // The first request asks the UI and keeps the answer for later requests in this run. A
    // dismissed prompt stays empty, so the next request asks again.
    if (m_password.isEmpty())
        m_password = m_ui.Password(name).value_or(QString()).toUtf8();
    // Returns 1 when there is no password or no usable buffer, and 0 once the password is written.
    if (m_password.isEmpty() || !buffer || size <= 0)
        return 1;
    // The buffer is zeroed first, so the copy is always terminated: with size 8 and a 10-byte
    // password, 7 bytes are copied and the eighth stays 0.
    std::memset(buffer, 0, size_t(size));
    // A password longer than the library's buffer is cut, never written past it.
    std::memcpy(buffer, m_password.constData(), size_t(qMin<qsizetype>(m_password.size(), size - 1)));
    return 0;
}

int ZipRun::comment(char* buffer)
{
    // The library's comment buffer holds a zip comment (at most 65535 bytes).
    const QByteArray text = m_ui.Comment().value_or(QString()).toUtf8().left(65535);
    if (text.isEmpty() || !buffer)
        return 1;
    std::memcpy(buffer, text.constData(), size_t(text.size()));
    buffer[text.size()] = '\0';
    return 1;
}

int ZipRun::onPrint(char* text, unsigned long size)
{
    // Reads at most size bytes, stopping at the first NUL. With no current run the text is
    // ignored, and the answer is always 0.
    if (ZipRun* run = current; run && text)
        run->print(QString::fromUtf8(text, int(qstrnlen(text, size))));
    return 0;
}

int ZipRun::onComment(char* buffer)
{
    ZipRun* run = current;
    // With no current run the comment request answers 1.
    return run ? run->comment(buffer) : 1;
}

int ZipRun::onPassword(char* buffer, int size, const char*, const char* name)
{
    ZipRun* run = current;
    // With no current run the password request answers 1, and a null name is read as empty.
    return run ? run->password(buffer, size, QString::fromUtf8(name ? name : "")) : 1;
}

int ZipRun::onService(const char* name, unsigned long)
{
    ZipRun* run = current;
    // With no current run the service call answers 0, so the library is not asked to stop.
    return run ? run->service(QString::fromUtf8(name ? name : "")) : 0;
}

// The folder fields point into root and temp, which must outlive the library calls. archive keeps
// both alive across all its slices.
ZpOptions ZipRun::options(const QByteArray& root, const QByteArray& temp) const
{
    ZpOptions o {};
    o.rootFolder = root.constData();
    o.tempFolder = temp.constData();
    o.encrypt = m_command.encrypt;
    o.systemAndHidden = m_command.systemAndHidden;
    o.verbose = m_command.verbose;
    o.comment = m_command.comment;
    // One action letter sets at most one mode: M move, D delete, U update, F freshen, X repair. A
    // sets none of them.
    o.move = m_command.action == u'M';
    o.deleteEntries = deleting();
    o.update = m_command.action == u'U';
    o.freshen = m_command.action == u'F';
    o.recurse = m_command.recurse;
    o.repair = m_command.action == u'X';
    o.level = m_command.level;
    return o;
}

void ZipRun::start(const QString& archive, const QStringList& names)
{
    // Deletion and repair measure the bar in names. Packing measures it in bytes of the files on
    // disk, with a name ending in "*.*" counting its whole folder.
    qint64 max = names.size();
    if (packing()) {
        qint64 files = 0;
        quint64 total = 0;
        const QString folder = mmFile::AddTrailingSeparator(m_base);
        for (const QString& name : names) {
            // With fullPath the names are already absolute from PackNames, so base is not prefixed
            // again.
            const QString path = m_command.fullPath ? name : folder + name;
            if (path.endsWith(QLatin1String("*.*")))
                mmFileFind::CountFolderTotals(path.chopped(3), QStringLiteral("*.*"), files, total, true);
            else if (QFileInfo(path).isFile())
                ++files, total += quint64(QFileInfo(path).size());
        }
        max = qint64(total);
    }
    m_ui.Open(mmFile::LastPart(archive), QStringLiteral("Preprocessing ... Wait a second!"));
    // The bar starts at 0 with a maximum of at least 1, even when the files on disk add up to
    // nothing.
    setBar(0, max > 0 ? max : 1);
}

int ZipRun::archive(const QString& archive, const QStringList& names)
{
    auto init = reinterpret_cast<ZpInitFn>(zipLibrary().symbol("ZpInit"));
    auto setOptions = reinterpret_cast<ZpSetOptionsFn>(zipLibrary().symbol("ZpSetOptions"));
    auto pack = reinterpret_cast<ZpArchiveFn>(zipLibrary().symbol("ZpArchive"));
    // A missing entry point answers -1, which run reports as ZipMissing.
    if (!init || !setOptions || !pack)
        return -1;
    static const ZpUserFunctions functions {&ZipRun::onPrint, &ZipRun::onComment, &ZipRun::onPassword,
        &ZipRun::onService};
    const QByteArray root = QFile::encodeName(m_base);
    const QByteArray temp = QFile::encodeName(mmFile::AddTrailingSeparator(QDir::tempPath()));
    const QByteArray path = QFile::encodeName(archive);
    const ZpOptions optionRecord = options(root, temp);
    // The library takes at most 4000 names a call: a longer list goes in several calls, each
    // adding to (or deleting from) what the one before wrote.
    for (qsizetype from = 0; from < names.size(); from += MaxNamesPerCall) {
        const QStringList slice = names.mid(from, MaxNamesPerCall);
        QList<QByteArray> encoded;
        // The encoded names live in encoded until the call returns, because the record holds only
        // pointers into them.
        for (const QString& name : slice)
            encoded << QFile::encodeName(name);
        auto record = std::make_unique<ZpNames>();
        // Slot 0 holds the first name too; the library reads from slot 1.
        record->name[0] = encoded.first().constData();
        for (qsizetype i = 0; i < encoded.size(); ++i)
            record->name[i + 1] = encoded[i].constData();
        init(&functions);
        setOptions(&optionRecord);
        // The count includes slot 0. The library is set up again for every slice, and the first
        // nonzero code stops the loop, leaving the changes of earlier slices in the archive. One
        // name more than MaxNamesPerCall takes two calls, the second with a single name.
        const int code = pack(int(encoded.size()) + 1, path.constData(), record.get());
        if (code != 0)
            return code;
    }
    return 0;
}

} // namespace

CommandError ParseCommand(const QString& text, Command& command)
{
    // Words are upper-cased and split on single spaces, so "a -l9 -r" gives action A, level '9'
    // and recurse. The first word must be exactly one of the six letters, and on UnknownCommand
    // the command is left untouched.
    const QStringList words = text.simplified().toUpper().split(u' ', Qt::SkipEmptyParts);
    static const QStringList actions {QStringLiteral("A"), QStringLiteral("F"), QStringLiteral("U"),
        QStringLiteral("M"), QStringLiteral("D"), QStringLiteral("X")};
    if (words.isEmpty() || !actions.contains(words.first()))
        return CommandError::UnknownCommand;
    command = Command {};
    command.action = words.first().at(0);
    // Delete and repair take no flags: anything after the letter is ignored.
    if (command.action == u'D' || command.action == u'X')
        return CommandError::None;
    for (const QString& word : words.mid(1)) {
        // Flags are matched by their first two characters, so "-RECURSE" counts as -R. Unknown
        // flags are skipped.
        const QString flag = word.left(2);
        if (flag == QLatin1String("-P"))
            command.encrypt = true;
        else if (flag == QLatin1String("-S"))
            command.systemAndHidden = true;
        else if (flag == QLatin1String("-C"))
            command.comment = true;
        else if (flag == QLatin1String("-R"))
            command.recurse = true;
        else if (flag == QLatin1String("-V"))
            command.verbose = true;
        else if (flag == QLatin1String("-D"))
            command.fullPath = true;
        else if (flag == QLatin1String("-L")) {
            // isDigit also accepts digits of other scripts, so the upper bound keeps the level
            // within ASCII 0 to 9. "-L" and "-LX" both give BadLevel.
            if (word.size() < 3 || !word.at(2).isDigit() || word.at(2).unicode() > '9')
                return CommandError::BadLevel;
            command.level = char(word.at(2).unicode());
        }
    }
    return CommandError::None;
}

QStringList PackNames(const Command& command, const QString& base, const QString& list)
{
    const QStringList lines = nonEmptyLines(list);
    // Delete and repair use the unquoted names as they are, with no lookup on disk.
    if (command.action == u'D' || command.action == u'X')
        return lines;
    const QString folder = mmFile::AddTrailingSeparator(base);
    const QString sep = separatorOf(base);
    QStringList names;
    for (QString name : lines) {
        if (QFileInfo(folder + name).isDir() && !name.endsWith(sep))
            name += sep;
        if (name.endsWith(sep))
            name += QStringLiteral("*.*");
        names << (command.fullPath ? folder + name : name);
    }
    return names;
}

common::Status run(const QString& command, const QString& archive, const QString& base, const QString& list,
    ArcRunUi* ui)
{
    // A list made only of CR LF pairs gives NothingToDo before the command is parsed.
    if (QString(list).remove(CrLf).isEmpty())
        return common::Error {ArcError::NothingToDo, archive};
    Command parsed;
    switch (ParseCommand(command, parsed)) {
    case CommandError::UnknownCommand: return common::Error {ArcError::ZipUnknownCommand, command};
    case CommandError::BadLevel: return common::Error {ArcError::ZipBadLevel, command};
    case CommandError::None: break;
    }
    const QStringList names = PackNames(parsed, base, list);
    if (names.isEmpty())
        return common::Error {ArcError::NothingToDo, archive};
    PromptRunUi silent(QStringLiteral("Enter the password for %1"));
    // Without a ui, a local PromptRunUi takes its place, so ZipRun always has one to report to.
    ArcRunUi& shown = ui ? *ui : silent;
    ZipRun run(parsed, base, shown);
    // The library keeps one run's state: a second run must wait for the first.
    ZipRun* none = nullptr;
    // A run already in progress makes this one fail at once with ZipBusy, so two runs never share
    // the callbacks.
    if (!ZipRun::current.compare_exchange_strong(none, &run))
        return common::Error {ArcError::ZipBusy, archive};
    run.start(archive, names);
    const int code = run.archive(archive, names);
    // current is cleared before Close, so a callback arriving afterwards finds no run.
    ZipRun::current = nullptr;
    // What went wrong is the window's to tell; the progress window has nothing more to show.
    shown.Close();
    if (code < 0)
        return common::Error {ArcError::ZipMissing, QStringLiteral("InfoZip32.dll")};
    // A library code is offset by ArcError::ZipResult, so it keeps its own value within the error
    // range.
    if (code != 0)
        return common::Error {ArcError::ZipResult + code, archive};
    return {};
}

QString ErrorText(int code)
{
    // Codes 2 to 16 and 18 have a text; 0, 1, 17 and any other code give an empty string.
    switch (code) {
    case 2: return QStringLiteral("Unexpected End Of Zip File Error");
    case 3: return QStringLiteral("Zip File Structure Error");
    case 4: return QStringLiteral("Out Of Memory Error");
    case 5: return QStringLiteral("Internal Logic Error");
    case 6: return QStringLiteral("Entry Too Large To Split Error");
    case 7: return QStringLiteral("Invalid Comment Format Error");
    case 8: return QStringLiteral("Zip Test (-T) Failed Or Out Of Memory Error");
    case 9: return QStringLiteral("User Interrupted Or Abnormal Termination");
    case 10: return QStringLiteral("Error Using A Temp File");
    case 11: return QStringLiteral("Read Or Seek Error");
    case 12: return QStringLiteral("Nothing To Do");
    case 13: return QStringLiteral("Missing Or Empty Zip File Error");
    case 14: return QStringLiteral("Error Writing To A File");
    case 15: return QStringLiteral("Could't Open To Write Error");
    case 16: return QStringLiteral("Bad Command Line Argument Error");
    case 18: return QStringLiteral("Could Not Open A Specified File To Read Error");
    default: return QString();
    }
}

} // namespace mZip
