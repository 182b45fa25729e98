/*
 * Turns the program's arguments into either an answer to print with an exit status, or a list of
 * addresses to open. Help and version end parsing before any positional argument is read, and a
 * parse error sets UsageFault. Each positional argument goes through Address: a local file URL
 * becomes its path, any other scheme stays as given, and a local name is resolved against the
 * start folder.
 */
#include "app/launch/cCommandLine.h"

#include <QCommandLineParser>
#include <QDir>
#include <QRegularExpression>
#include <QUrl>

#include <cstdio>

namespace {

const QString usage = QStringLiteral(
    "Usage: duopane [OPTION]... [FOLDER | FILE | ADDRESS]...\n"
    "A dual-panel file manager and web browser.\n"
    "\n"
    "  FOLDER                 shown in the active panel\n"
    "  FILE                   an archive opens in the archive browser, another file in its program\n"
    "  ftp://HOST/            the FTP window connects to HOST (sftp:// goes there too)\n"
    "  http://..., https://...  the page is shown in the active panel\n"
    "  -h, --help             show this help and end\n"
    "  -v, --version          show the version and end\n"
    "\n"
    "Started while Duopane runs, it hands what it was given to the running program and ends.\n");

// "ftp://", "https://"...: an address; a local name has no scheme before "://".
bool hasScheme(const QString& text)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    return scheme.match(text).hasMatch();
}

} // namespace

QStringList cCommandLine::Arguments(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

QString cCommandLine::Address(const QString& argument, const QString& folder)
{
    if (argument.isEmpty())
        return QString();
    // Only a valid local file URL becomes its path here; any other text starting with file: goes
    // on to the checks below.
    if (argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(argument);
        if (url.isValid() && url.isLocalFile())
            return QDir::cleanPath(url.toLocalFile());
    }
    if (hasScheme(argument))
        return argument;
    // Example: "docs/../a.txt" with folder "/home/u" gives "/home/u/a.txt"; an absolute argument
    // keeps its own path and ignores folder.
    return QDir::cleanPath(QDir(folder).absoluteFilePath(argument));
}

cCommandLine::cCommandLine(const QStringList& arguments, const QString& folder)
{
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, QString());
    parser.addOptions({help, version});
    if (!parser.parse(arguments)) {
        m_answer = QStringLiteral("duopane: %1\nTry 'duopane --help' for more information.\n").arg(parser.errorText());
        m_status = UsageFault;
        return;
    }
    if (parser.isSet(help)) {
        m_answer = usage;
        return;
    }
    if (parser.isSet(version)) {
        m_answer = QStringLiteral("Duopane %1\n").arg(QStringLiteral(DUOPANE_VERSION_TEXT));
        return;
    }
    for (const QString& argument : parser.positionalArguments()) {
        const QString address = Address(argument, folder);
        if (!address.isEmpty())
            m_addresses.append(address);
    }
}

int cCommandLine::Answer() const
{
    // m_status stays 0 for help and version and becomes UsageFault only after a parse error, so
    // only faults go to the error output.
    std::FILE* stream = m_status == 0 ? stdout : stderr;
    std::fputs(m_answer.toLocal8Bit().constData(), stream);
    std::fflush(stream);
    return m_status;
}
