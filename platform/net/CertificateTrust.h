#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QString>

namespace platform {

// What the program trusts beyond the system's certificate authorities: the certificates the user
// accepted, one per host and port, kept in a small file of the user's data folder.
namespace CertificateTrust {

// The SHA-256 digest of the certificate accepted for this server; empty when none was.
QByteArray AcceptedDigest(const QString& host, quint16 port);
// Remembers the user's acceptance, replacing an earlier one for the same server. False when the
// file could not be written; the old file stays whole then.
bool Remember(const QString& host, quint16 port, const QByteArray& digest);
// "accepted-certificates" in the user's data folder.
QString FilePath();

// Authorities trusted besides the system's, for this process only: the tests' own authority. The
// program itself never adds one.
void AddAuthorities(const QList<QSslCertificate>& authorities);
QList<QSslCertificate> Authorities();

} // namespace CertificateTrust
} // namespace platform
