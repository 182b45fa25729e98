#pragma once

#include "tests/support/TestCertificates.h"

#include <QProcess>
#include <QString>

namespace duopane::test {

// vsftpd for one test, configured as servers that insist on TLS are: anonymous logins only over
// TLS, data connections only over TLS and only by the client that holds the control connection's
// TLS session (require_ssl_reuse). It serves the folder root() and runs in the foreground.
class VsftpdServer {
public:
    struct Options {
        // Anonymous users may upload, make folders, rename and delete in incoming().
        bool writable = false;
        // TLS from the first byte instead of AUTH TLS.
        bool implicitTls = false;
    };

    VsftpdServer(const QString& folder, const TlsIdentity& identity, Options options);
    VsftpdServer(const QString& folder, const TlsIdentity& identity) : VsftpdServer(folder, identity, Options{}) {}
    // Plain FTP, as a public server with an upload area is: the anonymous login may write, make,
    // rename and delete below root() in what GiveToAnonymous() handed over. Plain LIST hides
    // names beginning with "." here, as vsftpd's own default is.
    explicit VsftpdServer(const QString& folder);
    ~VsftpdServer();

    // Everything below root() (not root() itself, which vsftpd wants unwritable) becomes the
    // anonymous user's; false when that user does not exist.
    bool GiveToAnonymous() const;

    // Why vsftpd cannot run here (not installed, not root); empty when it can.
    static QString Unavailable();

    // Starts the server and waits for its greeting; false (with the reason in error()) otherwise.
    bool start();
    quint16 port() const { return m_port; }
    QString root() const { return m_folder + QStringLiteral("/root"); }
    // The folder anonymous users may write to, when the server is writable.
    QString incoming() const { return root() + QStringLiteral("/incoming"); }
    QString error() const { return m_error; }
    QString log() const;

private:
    void writeConfig();
    void capTlsVersion();
    QString extraConfig() const;

    QString m_folder;
    TlsIdentity m_identity;
    Options m_options;
    bool m_tls = true;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace duopane::test
