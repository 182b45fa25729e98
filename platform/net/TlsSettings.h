#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QString>

namespace platform {

// How one connection is secured with TLS, beyond the checks every connection gets (the server's
// certificate verified against the system's authorities and the host name, or accepted by the user).
struct TlsSettings {
    // The name the certificate must carry; empty means the host name connected to.
    QString PeerName;
    // A session of another connection to the same server (WinsockControl::TlsSession of it), to
    // resume: FTP servers take data connections only from the client that opened the control one.
    QByteArray ResumeSession;
    // A certificate taken as it is, without a question: that of the control connection, whose
    // certificate was already verified or accepted, when a data connection is not resumed.
    QSslCertificate SameAs {};
};

} // namespace platform
