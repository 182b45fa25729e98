#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSslCertificate>
#include <QSslError>
#include <QString>
#include <QStringList>

namespace platform {

// A server certificate that could not be verified, as the user is shown it: what it is, why it is
// not trusted, and whether it replaces one the user accepted for this server before.
struct PeerCertificate {
    QString Host;
    quint16 Port = 0;
    QSslCertificate Certificate;
    QStringList Reasons; // one sentence each
    bool Changed = false;

    static PeerCertificate From(const QSslCertificate& certificate, const QList<QSslError>& errors,
                                const QString& host, quint16 port);

    // The SHA-256 digest, as the store keeps it.
    QByteArray Digest() const;
    // "AB:CD:…", as other programs print it.
    QString Fingerprint() const;
    // Distinguished names, cut to a length a window can show.
    QString Subject() const;
    QString Issuer() const;
    QDateTime ValidFrom() const { return Certificate.effectiveDate(); }
    QDateTime ValidTo() const { return Certificate.expiryDate(); }
    // The reasons in one line, for error texts.
    QString ReasonText() const { return Reasons.join(QLatin1Char(' ')); }

    // The most of a name shown; a certificate may carry a name of any length.
    static constexpr qsizetype ShownNameLength = 300;
};

// The SHA-256 digest of a certificate.
QByteArray CertificateDigest(const QSslCertificate& certificate);

} // namespace platform
