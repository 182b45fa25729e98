#pragma once

#include "ftp/engine/SftpTypes.h"

#include <QByteArray>
#include <QString>

#include <libssh/libssh.h>

// The host key check as OpenSSH users know it: the key the server showed against the user's
// known_hosts (hashed host names too), a new key added there once the user accepted it.
class SshKnownHosts {
public:
    enum class Verdict { Known, Unknown, Changed };

    // The session's known_hosts file is set on it; an unreadable file counts as unknown. libssh
    // reads the file here: it is the local copy (SshKnownHostsFile), never the user's own.
    static Verdict Check(ssh_session session);
    // The server's key as the question shows it; an empty fingerprint when there is none.
    static SftpHostKey Describe(ssh_session session, const QString& host, quint16 port);
    // The server's key in OpenSSH's line form ("[host]:port" for ports other than 22); empty
    // when there is none.
    static QByteArray Entry(ssh_session session);
};
