/*
 * Builds a private certificate authority with openssl when constructed, then makes server
 * identities on request by running openssl again with the authority's (or an intermediate's) key
 * as signer, and reads the resulting files back. Every maker goes through newCertificate() for the
 * shared arguments, run() to execute openssl, and load() to turn the files into a TlsIdentity and
 * write the combined certificate file. A failure in run() records the reason in m_error, and the
 * maker returns a default, null identity. Shared() keeps one instance for the process and has its
 * authority trusted once; Identity() caches what it makes by tag.
 */
#include "tests/support/TestCertificates.h"

#include "platform/net/CertificateTrust.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace duopane::test {

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TestCertificates::TestCertificates(const QString& folder) : m_folder(folder)
{
    // The authority's files are written before any other certificate. Signed() and Chained() read
    // authority.pem and authority.key from this folder.
    QDir().mkpath(m_folder);
    QStringList authority = newCertificate(QStringLiteral("authority"), QStringLiteral("/CN=Duopane Test Authority"));
    // The CA basic constraint and certificate-signing key usage let peers accept this certificate
    // as an issuer.
    authority << QStringLiteral("-addext") << QStringLiteral("basicConstraints=critical,CA:TRUE") << QStringLiteral("-addext")
              << QStringLiteral("keyUsage=critical,keyCertSign,cRLSign");
    // m_authority stays empty when openssl fails, so Authority() then returns an empty list.
    if (run(authority))
        m_authority = QSslCertificate::fromPath(AuthorityFile());
}

TestCertificates& TestCertificates::Shared()
{
    static TestCertificates made(testRoot() + QStringLiteral("/certificates"));
    // The static initialiser runs once, so the authority is added to the trusted set only on the
    // first call.
    static const bool trusted = [] {
        platform::CertificateTrust::AddAuthorities(made.Authority());
        return true;
    }();
    Q_UNUSED(trusted);
    return made;
}

const TlsIdentity& TestCertificates::Identity(const QString& tag)
{
    // A null identity from a failed run is cached too, so a later call with that tag does not run
    // openssl again. A tag starting with "self" picks SelfSigned; any other tag is signed by the
    // authority.
    if (!m_made.contains(tag))
        m_made.insert(tag, tag.startsWith(QStringLiteral("self")) ? SelfSigned(tag, QStringLiteral("localhost"))
                                                                   : Signed(tag, QStringLiteral("localhost")));
    return m_made[tag];
}

QString TestCertificates::AuthorityFile() const
{
    return m_folder + QStringLiteral("/authority.pem");
}

QStringList TestCertificates::newCertificate(const QString& tag, const QString& subject) const
{
    // A fresh prime256v1 key, unencrypted (-nodes), valid for 2 days. For tag "trusted" it writes
    // folder/trusted.key and folder/trusted.pem.
    return {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
            QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
            QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), subject, QStringLiteral("-keyout"),
            m_folder + '/' + tag + QStringLiteral(".key"), QStringLiteral("-out"), m_folder + '/' + tag + QStringLiteral(".pem")};
}

bool TestCertificates::run(const QStringList& arguments)
{
    QProcess openssl;
    // Output is merged so that openssl's diagnostics reach m_error.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    // Failure here means no finish within 60 s, a crash, or a non-zero exit code. The command line
    // in the message is cut to 200 characters.
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        m_error = QStringLiteral("openssl %1: %2 %3").arg(arguments.join(' ').left(200), openssl.errorString(),
                                                          QString::fromLocal8Bit(openssl.readAll()));
        return false;
    }
    return true;
}

TlsIdentity TestCertificates::load(const QString& tag, const QList<QString>& chainTags)
{
    TlsIdentity identity;
    identity.KeyFile = m_folder + '/' + tag + QStringLiteral(".key");
    // The -full.pem file holds the leaf followed by each certificate in chainTags, in that order.
    identity.CertificateFile = m_folder + '/' + tag + QStringLiteral("-full.pem");
    QByteArray full = readAll(m_folder + '/' + tag + QStringLiteral(".pem"));
    identity.Certificate = QSslCertificate(full);
    for (const QString& link : chainTags) {
        const QByteArray pem = readAll(m_folder + '/' + link + QStringLiteral(".pem"));
        identity.Chain << QSslCertificate(pem);
        full += pem;
    }
    QFile out(identity.CertificateFile);
    // If the file cannot be opened, the write is skipped and the identity is still returned.
    if (out.open(QIODevice::WriteOnly))
        out.write(full);
    identity.Key = QSslKey(readAll(identity.KeyFile), QSsl::Ec);
    return identity;
}

TlsIdentity TestCertificates::Signed(const QString& tag, const QString& dnsName, const QString& subject)
{
    // With an empty subject, dnsName "localhost" gives "/CN=localhost". The name also goes into
    // subjectAltName.
    QStringList arguments = newCertificate(tag, subject.isEmpty() ? QStringLiteral("/CN=") + dnsName : subject);
    arguments << QStringLiteral("-CA") << AuthorityFile() << QStringLiteral("-CAkey") << m_folder + QStringLiteral("/authority.key")
              << QStringLiteral("-addext") << QStringLiteral("subjectAltName=DNS:") + dnsName;
    return run(arguments) ? load(tag, {}) : TlsIdentity();
}

TlsIdentity TestCertificates::Chained(const QString& tag, const QString& dnsName, int intermediates)
{
    QString above = QStringLiteral("authority");
    QList<QString> chain;
    // For tag "t" with 2 intermediates: t-ca1 is signed by the authority, and t-ca2 is signed by
    // t-ca1. Prepending leaves chain as [t-ca2, t-ca1], nearest first. With 0 intermediates the
    // leaf is signed by the authority and the chain is empty.
    for (int i = 1; i <= intermediates; ++i) {
        const QString link = tag + QStringLiteral("-ca%1").arg(i);
        QStringList arguments = newCertificate(link, QStringLiteral("/CN=Duopane Test Intermediate %1").arg(i));
        arguments << QStringLiteral("-CA") << m_folder + '/' + above + QStringLiteral(".pem") << QStringLiteral("-CAkey")
                  << m_folder + '/' + above + QStringLiteral(".key") << QStringLiteral("-addext")
                  << QStringLiteral("basicConstraints=critical,CA:TRUE") << QStringLiteral("-addext")
                  << QStringLiteral("keyUsage=critical,keyCertSign");
        // A failed intermediate stops the chain, and an empty identity is returned.
        if (!run(arguments))
            return {};
        chain.prepend(link);
        above = link;
    }
    QStringList arguments = newCertificate(tag, QStringLiteral("/CN=") + dnsName);
    arguments << QStringLiteral("-CA") << m_folder + '/' + above + QStringLiteral(".pem") << QStringLiteral("-CAkey")
              << m_folder + '/' + above + QStringLiteral(".key") << QStringLiteral("-addext")
              << QStringLiteral("subjectAltName=DNS:") + dnsName;
    return run(arguments) ? load(tag, chain) : TlsIdentity();
}

TlsIdentity TestCertificates::SelfSigned(const QString& tag, const QString& dnsName)
{
    // Without -CA, req -x509 signs the certificate with its own new key.
    QStringList arguments = newCertificate(tag, QStringLiteral("/CN=") + dnsName);
    arguments << QStringLiteral("-addext") << QStringLiteral("subjectAltName=DNS:") + dnsName;
    return run(arguments) ? load(tag, {}) : TlsIdentity();
}

} // namespace duopane::test
