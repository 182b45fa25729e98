/*
 * Splits a command text into switches and plain words, reads "@" list files of specs, and
 * separates a leading target folder from the specs. parse fills words(), which splitTargetAndSpecs
 * turns into a target and a spec list, reading list files through readListFile on the way.
 */
#include "platform/archivers/kit/ArcCommandLine.h"

#include <QDir>
#include <QFile>

namespace arckit {

ArcCommandLine ArcCommandLine::parse(const QByteArray& command)
{
    ArcCommandLine line;
    const QString text = QString::fromUtf8(command);
    QString word;
    bool quoted = false;
    bool inWord = false;
    // Ends the current word, if there is one. A word starting with "-" and longer than one
    // character is a switch, so a lone "-" stays a plain word. Because inWord is set by quotes
    // too, a pair of empty quotes still yields an empty word.
    auto finish = [&] {
        if (!inWord)
            return;
        if (word.startsWith(QLatin1Char('-')) && word.size() > 1)
            line.m_switches << word;
        else
            line.m_words << word;
        word.clear();
        inWord = false;
    };
    for (const QChar c : text) {
        // A quote only toggles quoting and is dropped from the word, so a"b c"d becomes the single
        // word ab cd.
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            inWord = true;
        } else if (c.isSpace() && !quoted) {
            finish();
        } else {
            word += c;
            inWord = true;
        }
    }
    finish();
    return line;
}

bool ArcCommandLine::onlyKnownSwitches(const QStringList& known, const QString& valuePrefix) const
{
    for (const QString& s : m_switches)
        if (!known.contains(s, Qt::CaseInsensitive) && (valuePrefix.isEmpty() || !s.startsWith(valuePrefix)))
            return false;
    return true;
}

std::optional<QString> ArcCommandLine::value(const QString& prefix) const
{
    for (const QString& s : m_switches)
        if (s.startsWith(prefix, Qt::CaseInsensitive))
            return s.mid(prefix.size());
    return std::nullopt;
}

bool endsWithSeparator(const QString& path)
{
    return path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'));
}

std::optional<QStringList> readListFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // A list names members, never megabytes of text: a bound keeps a hostile file harmless.
    const QByteArray data = file.read(64 * 1024 * 1024);
    // A name on disk may hold a lone LF or a double quote: only CR LF ends it, only a pair of
    // quotes around it is taken off.
    const QString text = QString::fromUtf8(data);
    QStringList specs;
    // Lines are split at CR LF only when the file holds one; otherwise they are split at LF.
    for (QString line : text.split(text.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n"))) {
        line = line.trimmed();
        if (line.size() >= 2 && line.startsWith(QLatin1Char('"')) && line.endsWith(QLatin1Char('"')))
            line = line.mid(1, line.size() - 2);
        if (!line.isEmpty())
            specs << line;
    }
    return specs;
}

ArcTargetAndSpecs splitTargetAndSpecs(const QStringList& words)
{
    ArcTargetAndSpecs result;
    for (const QString& word : words) {
        // Only a word before any spec can be the target; a later word ending in a separator is
        // kept as a spec.
        if (result.target.isEmpty() && result.specs.isEmpty() && endsWithSeparator(word)) {
            result.target = word;
            continue;
        }
        if (word.startsWith(QLatin1Char('@'))) {
            // An unreadable list file sets listFileError, but the remaining words are still taken.
            const auto listed = readListFile(word.mid(1));
            if (!listed)
                result.listFileError = true;
            else
                result.specs << *listed;
        } else {
            result.specs << word;
        }
    }
    // Without a target word, the current folder with a trailing "/" is used.
    if (result.target.isEmpty())
        result.target = QDir::currentPath() + QLatin1Char('/');
    return result;
}

} // namespace arckit
