/*
 * Text helpers for the FTP and SFTP engine: splitting an ftp, ftps, ftpes or sftp address into its
 * parts, tidying remote paths, formatting and reading sizes, durations and batch items, and
 * reading and writing the addresses of passive and active data connections. No function keeps
 * state between calls. Sizes are written and read through one locale, so FormatSize and
 * SizeFromText fit together, and so do MakeBatchItem and SplitBatchItem.
 */
#include "ftp/engine/mFTPMain.h"

#include <QHostAddress>
#include <QLocale>

#include <cmath>

namespace mFTPMain {

namespace {

QLocale sizeLocale()
{
    // "##,##0" always groups, even where the locale would leave the grouping out.
    QLocale locale = QLocale::system();
    // Resetting the options clears OmitGroupSeparator, so 1234567 is written as "1,234,567" in an
    // English locale.
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    return locale;
}

} // namespace

FtpUrl ParseFtpUrl(const QString& url)
{
    FtpUrl result;
    if (url.startsWith(QLatin1String("sftp://"), Qt::CaseInsensitive))
        result.protocol = FtpProtocol::Sftp;
    else if (url.startsWith(QLatin1String("ftps://"), Qt::CaseInsensitive))
        result.encryption = FtpEncryption::RequireImplicit;
    else if (url.startsWith(QLatin1String("ftpes://"), Qt::CaseInsensitive))
        result.encryption = FtpEncryption::RequireExplicit;
    QString text = url;
    if (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    // Everything up to the first "//" is dropped, whatever scheme stands before it.
    const int slashes = text.indexOf(QLatin1String("//"));
    if (slashes >= 0)
        text = text.mid(slashes + 2);
    // [user[:password]@]host[:port][/folder]: the folder may hold ":" and "@" of its own.
    const int slash = text.indexOf(QLatin1Char('/'));
    const QString authority = slash < 0 ? text : text.left(slash);
    const QStringList userAndHost = authority.split(QLatin1Char('@'));
    if (text.isEmpty() || userAndHost.size() > 2)
        return result;
    const QStringList hostAndPort = userAndHost.last().split(QLatin1Char(':'));
    const QStringList userAndPassword = userAndHost.size() == 2 ? userAndHost.first().split(QLatin1Char(':')) : QStringList();
    bool numeric = true;
    // A missing port reads as 0. For example, "user@host:2121/pub" gives host "host", port 2121
    // and folder "/pub", while "host:abc" is refused whole.
    const int port = hostAndPort.size() == 2 ? hostAndPort.last().toInt(&numeric) : 0;
    if (hostAndPort.size() > 2 || userAndPassword.size() > 2 || !numeric || port < 0 || port > 65535)
        return result;
    result.host = hostAndPort.first();
    result.port = port;
    result.userName = userAndPassword.value(0);
    result.password = userAndPassword.value(1);
    if (slash >= 0)
        result.remoteFolder = text.mid(slash);
    if (result.userName.compare(kAnonymousUser, Qt::CaseInsensitive) == 0)
        result.password = kAnonymousPassword;
    return result;
}

QString NormalizePath(const QString& path)
{
    QString text = path;
    // Each "//" restarts the path at its second slash, so "/home/x//srv/y" becomes "/srv/y", as
    // for a link target that is absolute.
    for (int at = text.indexOf(QLatin1String("//")); at >= 0; at = text.indexOf(QLatin1String("//")))
        text = text.mid(at + 1);
    QStringList parts = text.split(QLatin1Char('/'));
    for (int i = 0; i < parts.size(); ++i) {
        if (parts[i] == QLatin1String(".")) {
            parts[i].clear();
        } else if (parts[i] == QLatin1String("..")) {
            parts[i].clear();
            for (int back = i - 1; back >= 0; --back) {
                if (!parts[back].isEmpty()) {
                    parts[back].clear();
                    break;
                }
            }
        }
    }
    QString result = QStringLiteral("/");
    for (const QString& part : parts) {
        if (!part.isEmpty())
            result += part + QLatin1Char('/');
    }
    return result;
}

QString StripTrailingSlash(const QString& text)
{
    if (text.endsWith(QLatin1Char('/')) && text != QLatin1String("/"))
        return text.left(text.size() - 1);
    return text;
}

QString FormatDuration(double seconds)
{
    // Negative time counts as zero and hours do not wrap, e.g. 3725.4 seconds gives "01:02:05".
    const qint64 total = std::llround(std::max(0.0, seconds));
    return QStringLiteral("%1:%2:%3")
        .arg(total / 3600, 2, 10, QLatin1Char('0'))
        .arg(total / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}

QString MaskPassword(const QString& text)
{
    if (!text.contains(QLatin1String("PASS")))
        return text;
    // Stars replace everything after the five characters of "PASS ", so "PASS secret" gives "PASS
    // ******".
    return QStringLiteral("PASS ") + QString(std::max<qsizetype>(0, text.size() - 5), QLatin1Char('*'));
}

QString FormatSize(qint64 size)
{
    return sizeLocale().toString(size);
}

qint64 SizeFromText(const QString& text)
{
    const QLocale locale = sizeLocale();
    QString digits = text.trimmed();
    // Only the locale's group separator is removed, so FormatSize's text reads back. Text that
    // still won't read, or a negative number, gives -1.
    digits.remove(locale.groupSeparator());
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok && value >= 0 ? value : -1;
}

BatchItem SplitBatchItem(const QString& item)
{
    // Names may hold "?"; sizes never do.
    const qsizetype mark = item.lastIndexOf(QLatin1Char('?'));
    if (mark < 0)
        return {item, 0};
    // For example, "/pub/a?b.txt?1,234" splits at its last "?" into "/pub/a?b.txt" and 1234 in an
    // English locale, and an unreadable size counts as 0.
    return {item.left(mark), std::max<qint64>(0, SizeFromText(item.mid(mark + 1)))};
}

QString MakeBatchItem(const QString& path, qint64 size)
{
    return path + QLatin1Char('?') + FormatSize(size);
}

PassiveAddress ParsePassiveReply(const QString& line)
{
    PassiveAddress result;
    const qsizetype open = line.indexOf(QLatin1Char('('));
    const qsizetype close = line.indexOf(QLatin1Char(')'));
    if (open < 0 || close < open)
        return result;
    const QStringList numbers = line.mid(open + 1, close - open - 1).split(QLatin1Char(','));
    if (numbers.size() < 6)
        return result;
    int values[6];
    for (int i = 0; i < 6; ++i) {
        bool ok = false;
        values[i] = numbers[i].trimmed().toInt(&ok);
        if (!ok || values[i] < 0 || values[i] > 255)
            return result;
    }
    result.host = QStringLiteral("%1.%2.%3.%4").arg(values[0]).arg(values[1]).arg(values[2]).arg(values[3]);
    result.port = quint16(values[4] * 256 + values[5]);
    result.valid = result.port != 0;
    return result;
}

quint16 ParseExtendedPassiveReply(const QString& line)
{
    const qsizetype open = line.indexOf(QLatin1Char('('));
    const qsizetype close = line.indexOf(QLatin1Char(')'), open + 1);
    if (open < 0 || close < 0)
        return 0;
    const QString inside = line.mid(open + 1, close - open - 1);
    // The delimiter is any printable character; the same one stands in all four places.
    if (inside.size() < 5 || inside.at(0).unicode() < 33 || inside.at(0).unicode() > 126)
        return 0;
    // "(|||6446|)" splits into five parts with only the fourth, the port, filled.
    const QStringList parts = inside.split(inside.at(0));
    if (parts.size() != 5 || !parts[1].isEmpty() || !parts[2].isEmpty() || !parts[4].isEmpty())
        return 0;
    bool ok = false;
    const uint port = parts[3].toUInt(&ok);
    return ok && port > 0 && port <= 65535 ? quint16(port) : 0;
}

QString PortArgument(const QString& ip, quint16 port)
{
    QHostAddress address;
    if (!address.setAddress(ip) || address.protocol() != QAbstractSocket::IPv4Protocol)
        return {};
    // IPv4 only: dots become commas and port 5001 appends ",19,137".
    return QString(ip).replace(QLatin1Char('.'), QLatin1Char(',')) + QStringLiteral(",%1,%2").arg(port / 256).arg(port % 256);
}

QString ExtendedPortArgument(const QString& ip, quint16 port)
{
    QHostAddress address;
    if (!address.setAddress(ip))
        return {};
    const char* family = address.protocol() == QAbstractSocket::IPv4Protocol ? "1" : "2";
    // The zone of a link-local address means nothing to the server.
    address.setScopeId(QString());
    return QStringLiteral("|%1|%2|%3|").arg(QLatin1String(family), address.toString()).arg(port);
}

qint64 ParseAnnouncedSize(const QString& line)
{
    const qsizetype open = line.lastIndexOf(QLatin1Char('('));
    const qsizetype close = line.lastIndexOf(QLatin1Char(')'));
    // The first word inside the last parentheses, e.g. "(1234 bytes)" gives 1234, and fewer than
    // two characters between them gives -1.
    if (open < 0 || close - open < 3)
        return -1;
    bool ok = false;
    const qint64 size = line.mid(open + 1, close - open - 1).section(QLatin1Char(' '), 0, 0).toLongLong(&ok);
    return ok && size >= 0 ? size : -1;
}

bool IsSafeRelativePath(const QString& relative)
{
    // A leading "/", a backslash, a NUL, an empty part or "." or ".." anywhere makes the path
    // false.
    if (relative.isEmpty() || relative.startsWith(QLatin1Char('/')))
        return false;
    if (relative.contains(QLatin1Char('\\')) || relative.contains(QChar(0)))
        return false;
    const QStringList parts = relative.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        // A folder path may end with "/"; nothing else may be empty.
        if (part.isEmpty() && i + 1 == parts.size() && i > 0)
            continue;
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

bool IsPlainName(const QString& name)
{
    // "a/" passes IsSafeRelativePath but is refused here, as a name holds no "/".
    return IsSafeRelativePath(name) && !name.contains(QLatin1Char('/'));
}

} // namespace mFTPMain
