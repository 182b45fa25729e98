#pragma once

#include "ftp/engine/SftpTypes.h"

#include "common/Result.h"

#include <QString>

#include <libssh/libssh.h>

// The host key check as OpenSSH users know it: the key the server showed against the user's
// known_hosts (hashed host names too), a new key added there once the user accepted it.
class SshKnownHosts {
public:
    enum class Verdict { Known, Unknown, Changed };

    // The session's known_hosts file is set on it; an unreadable file counts as unknown.
    static Verdict Check(ssh_session session);
    // The server's key as the question shows it; an empty fingerprint when there is none.
    static SftpHostKey Describe(ssh_session session, const QString& host, quint16 port);
    // Appends the server's key in OpenSSH's line form ("[host]:port" for ports other than 22),
    // making the folder (0700) and the file (0600) when missing.
    static common::Status Append(ssh_session session, const QString& path);
};
