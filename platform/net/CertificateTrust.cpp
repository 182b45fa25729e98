#include "platform/net/CertificateTrust.h"

#include "platform/core/SystemFolders.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSaveFile>

namespace platform::CertificateTrust {

namespace {

// One line per server: host, port and the digest in hex, separated by blanks. Host names hold no
// blanks, and IPv6 addresses hold colons, which is why the port is a field of its own.
struct Entry {
    QString host;
    quint16 port = 0;
    QByteArray digest;
};

QString keyOf(const QString& host)
{
    return host.trimmed().toLower();
}

QList<Entry> readEntries()
{
    QList<Entry> entries;
    QFile file(FilePath());
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    // A damaged or foreign line is passed over; the rest of the file still counts.
    while (!file.atEnd()) {
        const QList<QByteArray> fields = file.readLine(4096).simplified().split(' ');
        if (fields.size() != 3 || fields[0].startsWith('#'))
            continue;
        bool ok = false;
        const uint port = fields[1].toUInt(&ok);
        const QByteArray digest = QByteArray::fromHex(fields[2]);
        if (ok && port > 0 && port <= 65535 && digest.size() == 32)
            entries.append({QString::fromUtf8(fields[0]), quint16(port), digest});
    }
    return entries;
}

QMutex& authoritiesLock()
{
    static QMutex lock;
    return lock;
}

QList<QSslCertificate>& extraAuthorities()
{
    static QList<QSslCertificate> list;
    return list;
}

} // namespace

QString FilePath()
{
    return PrivateDataFolder() + QStringLiteral("accepted-certificates");
}

QByteArray AcceptedDigest(const QString& host, quint16 port)
{
    const QString key = keyOf(host);
    for (const Entry& entry : readEntries()) {
        if (entry.host == key && entry.port == port)
            return entry.digest;
    }
    return {};
}

bool Remember(const QString& host, quint16 port, const QByteArray& digest)
{
    const QString key = keyOf(host);
    if (key.isEmpty() || key.contains(QLatin1Char(' ')) || digest.size() != 32)
        return false;
    QList<Entry> entries = readEntries();
    entries.removeIf([&](const Entry& e) { return e.host == key && e.port == port; });
    entries.append({key, port, digest});
    QDir().mkpath(PrivateDataFolder());
    QSaveFile file(FilePath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("# Server certificates accepted in Duopane: host, port, SHA-256 digest\n");
    for (const Entry& e : std::as_const(entries))
        file.write(e.host.toUtf8() + ' ' + QByteArray::number(e.port) + ' ' + e.digest.toHex() + '\n');
    return file.commit();
}

void AddAuthorities(const QList<QSslCertificate>& authorities)
{
    QMutexLocker locked(&authoritiesLock());
    extraAuthorities() += authorities;
}

QList<QSslCertificate> Authorities()
{
    QMutexLocker locked(&authoritiesLock());
    return extraAuthorities();
}

} // namespace platform::CertificateTrust
