#pragma once

#include <QString>
#include <QtGlobal>

// The values the SFTP engine reports. It makes no sentences; the window turns these into texts.

// Each operation the session starts is known by a number; 0 is none.
using SftpOperationId = quint64;

enum class SftpDirection { Down, Up };

// Error codes of the engine's own. A refusal of the server carries StatusBase plus its SFTP
// status number (2: no such file, 3: permission denied, 4: failure ...), detail its message.
namespace SftpError {
enum : int {
    Failed = 3000,          // the server's answer made no sense for the request
    Cancelled,              // the user stopped it
    GivenUp,                // no answer within the waiting time, and the user gave up
    NotConnected,           // no connection, or not logged on yet
    ConnectFailed,          // the host cannot be reached (detail: the socket's words)
    ConnectionLost,         // the server hung up or the connection broke (detail: libssh's words)
    HandshakeFailed,        // the key exchange failed (detail: libssh's words)
    HostKeyChanged,         // the host sent another key than known_hosts holds (detail: fingerprint)
    HostKeyRefused,         // the user did not accept the unknown host key
    KnownHostsUnwritable,   // the accepted key cannot be added (detail: the file)
    AuthFailed,             // no way of logging on was accepted (detail: the methods the server offers)
    PassphraseRefused,      // the key's passphrase was wrong three times (detail: the key file)
    NoSftp,                 // the server offers no SFTP subsystem (detail: libssh's words)
    NoFolder,               // the folder to change to is not one (detail: the path)
    LocalFile,              // a local file cannot be read or written (detail: name and reason)
    UnsafeName,             // a name from the server would lead out of the chosen folder
    NameTooLong,            // a name the local file system cannot hold (detail: the name)
    Busy,                   // another operation runs
    KnownHostsUnreadable,   // known_hosts is there but cannot be read (detail: the file and why)
    StatusBase = 3100,      // + the server's SFTP status number
};
}

// The host key the server showed, for the question asked when known_hosts does not know it.
struct SftpHostKey {
    QString host;
    quint16 port = 22;
    QString type;           // "ssh-ed25519", "ecdsa-sha2-nistp256", "ssh-rsa" ...
    QString fingerprint;    // "SHA256:" and the unpadded Base64 of the hash, as OpenSSH shows it
};

// How far the log-on came, for the status line and the log.
enum class SftpStage {
    Connecting,     // the TCP connection
    KeyExchange,
    Authenticating,
    Authenticated,  // detail: the method ("publickey", "password", "keyboard-interactive")
    Opening,        // the SFTP channel
    Ready,
};

// One file of a transfer and how far it came; the batch around it.
struct SftpProgress {
    SftpDirection direction = SftpDirection::Down;
    QString localFolder;
    QString remoteFolder;
    QString name;           // relative to the batch's folders, with "/"
    qint64 fileDone = 0;
    qint64 fileSize = 0;
    qint64 batchDone = 0;
    qint64 batchSize = 0;
};
