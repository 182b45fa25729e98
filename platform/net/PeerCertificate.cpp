/*
 * Turns a server certificate that failed verification into what a window shows: one sentence for
 * each distinct reason, the subject and issuer names, the validity dates and the SHA-256
 * fingerprint. From maps each QSslError to a sentence about the server's own certificate and drops
 * repeats, so several errors about the chain read as one. Every name text passes through
 * shortened, which caps it at ShownNameLength. Changed is left false by From; the caller sets it
 * when a different certificate was accepted before.
 */
#include "platform/net/PeerCertificate.h"

#include <QCryptographicHash>
#include <QLocale>
#include <QMultiMap>

#include <algorithm>

namespace platform {

namespace {

QString shortened(const QString& text)
{
    // A 350-character text becomes its first 300 characters followed by "… (350 characters)".
    if (text.size() <= PeerCertificate::ShownNameLength)
        return text;
    return text.left(PeerCertificate::ShownNameLength) + QStringLiteral("… (%1 characters)").arg(text.size());
}

QString dateText(const QDateTime& when)
{
    return QLocale::system().toString(when.toLocalTime(), QLocale::ShortFormat);
}

// "CN=…, O=…, OU=…": the usual attributes first, each attribute's values in the certificate's order.
QString distinguishedName(const QSslCertificate& certificate, bool issuer)
{
    // The stable sort ranks the usual attributes by their place in the list and gives all others
    // rank 6, so they keep their own order. For example [C, emailAddress, CN, O] becomes [CN, O,
    // C, emailAddress].
    QList<QByteArray> attributes = issuer ? certificate.issuerInfoAttributes() : certificate.subjectInfoAttributes();
    const QList<QByteArray> usual{"CN", "O", "OU", "L", "ST", "C"};
    const auto rank = [&usual](const QByteArray& attribute) {
        const qsizetype at = usual.indexOf(attribute);
        return at < 0 ? usual.size() : at;
    };
    std::stable_sort(attributes.begin(), attributes.end(),
                     [&rank](const QByteArray& a, const QByteArray& b) { return rank(a) < rank(b); });
    QStringList parts;
    qsizetype length = 0;
    for (const QByteArray& attribute : std::as_const(attributes)) {
        QStringList values = issuer ? certificate.issuerInfo(attribute) : certificate.subjectInfo(attribute);
        std::reverse(values.begin(), values.end()); // Qt gives the last one first
        for (const QString& value : std::as_const(values)) {
            parts << QString::fromLatin1(attribute) + QLatin1Char('=') + value;
            // Each part counts with its ", " separator. The loop stops only after a whole
            // attribute, so the joined text may still run past the limit, and shortened then cuts
            // it.
            length += parts.last().size() + 2;
        }
        if (length > PeerCertificate::ShownNameLength)
            break;
    }
    return shortened(parts.join(QStringLiteral(", ")));
}

// The names a certificate is good for: its DNS and address entries, else its common name.
QString certifiedNames(const QSslCertificate& certificate)
{
    QStringList names;
    const auto alternatives = certificate.subjectAlternativeNames();
    for (auto it = alternatives.cbegin(); it != alternatives.cend(); ++it) {
        // Only DNS and IP entries count; e-mail and other alternative names are ignored.
        if (it.key() == QSsl::DnsEntry || it.key() == QSsl::IpAddressEntry)
            names << it.value();
    }
    if (names.isEmpty())
        names = certificate.subjectInfo(QSslCertificate::CommonName);
    if (names.isEmpty())
        return QStringLiteral("no name");
    // Six names show as "'a', 'b', 'c', 'd' and 2 more".
    const qsizetype shown = qMin<qsizetype>(names.size(), 4);
    QString text = QLatin1Char('\'') + names.mid(0, shown).join(QStringLiteral("', '")) + QLatin1Char('\'');
    if (names.size() > shown)
        text += QStringLiteral(" and %1 more").arg(names.size() - shown);
    return shortened(text);
}

QString reasonOf(const QSslError& error, const QSslCertificate& certificate, const QString& host)
{
    // Several Qt errors share one sentence, for example UnableToGetLocalIssuerCertificate and
    // CertificateUntrusted, so the duplicate check in From keeps only one of them.
    switch (error.error()) {
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain: return QStringLiteral("The certificate is self-signed.");
    case QSslError::CertificateExpired:
        return QStringLiteral("The certificate expired on %1.").arg(dateText(certificate.expiryDate()));
    case QSslError::CertificateNotYetValid:
        return QStringLiteral("The certificate is not valid before %1.").arg(dateText(certificate.effectiveDate()));
    case QSslError::HostNameMismatch:
        return QStringLiteral("The certificate was issued for %1, not for '%2'.").arg(certifiedNames(certificate), host);
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::CertificateUntrusted: return QStringLiteral("The certificate's issuer is not known.");
    case QSslError::CertificateRevoked: return QStringLiteral("The certificate has been revoked.");
    case QSslError::NoPeerCertificate: return QStringLiteral("The server sent no certificate.");
    // Any other error is shown with Qt's own text, ending with a full stop.
    default: return error.errorString() + QLatin1Char('.');
    }
}

} // namespace

QByteArray CertificateDigest(const QSslCertificate& certificate)
{
    // A null certificate gives an empty digest, which the callers in sslErrors test before
    // comparing digests.
    return certificate.isNull() ? QByteArray() : certificate.digest(QCryptographicHash::Sha256);
}

PeerCertificate PeerCertificate::From(const QSslCertificate& certificate, const QList<QSslError>& errors,
                                      const QString& host, quint16 port)
{
    PeerCertificate report;
    report.Host = host;
    report.Port = port;
    report.Certificate = certificate;
    for (const QSslError& error : errors) {
        // Errors about the chain above the server's own certificate are told by what they mean for it.
        const QString reason = reasonOf(error, certificate, host);
        if (!report.Reasons.contains(reason))
            report.Reasons << reason;
    }
    return report;
}

QByteArray PeerCertificate::Digest() const
{
    return CertificateDigest(Certificate);
}

QString PeerCertificate::Fingerprint() const
{
    // 32 digest bytes become 95 characters, in the form "AB:CD:…".
    return QString::fromLatin1(Digest().toHex(':').toUpper());
}

QString PeerCertificate::Subject() const
{
    return distinguishedName(Certificate, false);
}

QString PeerCertificate::Issuer() const
{
    return distinguishedName(Certificate, true);
}

} // namespace platform
