#pragma once

#include <QHash>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

namespace duopane::test {

// A server's TLS identity: its certificate, the certificates that lead to the authority, its key,
// and the files they were written to.
struct TlsIdentity {
    QSslCertificate Certificate;
    QList<QSslCertificate> Chain; // intermediates, nearest first
    QSslKey Key;
    QString CertificateFile;      // the certificate followed by the chain, as servers read it
    QString KeyFile;

    bool isNull() const { return Certificate.isNull() || Key.isNull(); }
};

// Certificates made by openssl for the tests: a private authority of their own and the server
// certificates it signs, and self-signed ones. EC keys, so even a long chain is made quickly.
// A failure leaves a null identity and the reason in error().
class TestCertificates {
public:
    explicit TestCertificates(const QString& folder);

    // One set for the whole test process, whose authority the socket layer trusts (as the system's
    // authorities are trusted), and its identities by tag, made on first use: "trusted" (signed
    // for localhost), "self-…" (self-signed for localhost, each its own).
    static TestCertificates& Shared();
    const TlsIdentity& Identity(const QString& tag);

    // The private authority; empty when it could not be made.
    QList<QSslCertificate> Authority() const { return m_authority; }
    QString AuthorityFile() const;

    // Signed by the private authority for the DNS name given; subject is the whole distinguished name
    // ("/CN=localhost" when empty).
    TlsIdentity Signed(const QString& tag, const QString& dnsName, const QString& subject = {});
    // Signed by the end of a chain of `intermediates` certificate authorities below the private one.
    TlsIdentity Chained(const QString& tag, const QString& dnsName, int intermediates);
    // Self-signed for the DNS name given, with a key of its own.
    TlsIdentity SelfSigned(const QString& tag, const QString& dnsName);

    QString error() const { return m_error; }

private:
    bool run(const QStringList& arguments);
    TlsIdentity load(const QString& tag, const QList<QString>& chainTags);
    QStringList newCertificate(const QString& tag, const QString& subject) const;

    QString m_folder;
    QList<QSslCertificate> m_authority;
    QHash<QString, TlsIdentity> m_made;
    QString m_error;
};

} // namespace duopane::test
