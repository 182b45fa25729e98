#pragma once

#include <QString>
#include <QtGlobal>

// The values the FTP engine reports: what it is doing, what happened on the connection and how
// far a transfer came. The engine makes no sentences; the window turns these into its texts.

// Each operation the session starts is known by a number; 0 is none.
using FtpOperationId = quint64;

enum class CommandState { Pending = 0, Succeeded = 1, Failed = 2, Cancelled = 3, Closing = 4 };
enum class TransferKind { None = 0, Listing = 1, Upload = 2, Download = 3 };
enum class FtpDirection { Down, Up };
// What a site speaks: FTP, or SFTP over SSH.
enum class FtpProtocol { Ftp, Sftp };
// How an FTP site's connection is secured: not at all, by AUTH TLS when the server offers it or
// always, or with TLS from the first byte (its own port, 990).
enum class FtpEncryption { Plain, ExplicitIfAvailable, RequireExplicit, RequireImplicit };

// Error codes of the engine's own; a refusal of the server carries its reply code (400..599)
// and a broken socket its Winsock number.
namespace FtpError {
enum : int {
    Failed = 1000,          // the server's answer made no sense for the command
    Cancelled,              // the user stopped it
    GivenUp,                // no answer within the waiting time, and the user gave up
    NotConnected,           // no control connection
    ConnectionLost,         // the server hung up or the connection broke
    Closing,                // the window is closing
    NoLocalAddress,         // no address of ours to offer in PORT (detail empty)
    NoLocalFolder,          // the local folder of a batch does not exist (detail: the folder)
    LocalFile,              // a local file cannot be read or written (detail: name and reason)
    UnsafeName,             // a name from the server would lead out of the chosen folder
    NothingToTransfer,      // the list named no file
    NothingTransferred,     // not one file of an upload arrived
    TlsRequired,            // the site requires TLS and the server refused AUTH TLS (detail: its reply)
    DataProtectionRefused,  // TLS came up but PBSZ or PROT P was refused (detail: the reply)
    SecureConnection,       // TLS could not be set up (detail: the socket's description)
};
}

// What the status line shows while the engine works.
enum class FtpActivity {
    Done,
    GettingList,        // a folder's listing is fetched
    Processing,         // entry `index` of `count` of a listing is looked at
    Transferring,       // one file: `name`, in `direction`
    Batch,              // `count` files and folders, in `direction`
};

struct FtpStatus {
    FtpActivity activity = FtpActivity::Done;
    FtpDirection direction = FtpDirection::Down;
    QString name;
    qint64 index = 0;
    qint64 count = 0;
};

// One line of the connection log, as a value.
enum class FtpLogKind {
    Sent,               // text: the command line, password masked
    Reply,              // text: the reply line; code: its code, 0 for a continuation line
    Connected,          // text: the server's address; number: its port (control or data)
    ConnectingData,     // text: the passive address; number: its port
    SocketError,        // code: the Winsock number; text: its description
    RefusedLineBreak,   // text: the command that held a line break
    RefusedOutside,     // text: the remote path; detail: the local folder
    RefusedUpload,      // text: the local path; detail: the folder of the first path
    RefusedDelete,      // text: the name; detail: its folder; number: 0 not a plain name, 1 too long
    WriteFailed,        // text: the file name; detail: the reason
    EndedShort,         // text: the path; number: bytes moved; total: the size expected
    ReceiveFailed,      // text: the local file name that could not take the bytes
    SendFailed,         // text: the file name whose chunk could not be read or sent
    FileSucceeded,      // text: the file's name
    FileFailed,         // text: the file's name
    BatchCancelled,     // the user stopped the batch
    RestRefused,        // text: the file the server would not go on with where it stopped
    RestIgnored,        // text: the file the server took REST for but sent from its start
    SshStage,           // an SFTP log-on came this far: code: its SftpStage; text: the stage's detail
    TlsNotOffered,      // the server refused AUTH TLS: the connection goes on plain; text: the host
    Secured,            // the control connection is encrypted; text: the protocol and cipher
};

struct FtpLogEntry {
    FtpLogKind kind = FtpLogKind::Reply;
    FtpDirection direction = FtpDirection::Down;
    int code = 0;
    QString text;
    QString detail;
    qint64 number = 0;
    qint64 total = 0;
};

// The two bars of the progress window: the file in flight and the whole batch.
struct FtpProgress {
    double fileValue = 0;
    double fileMax = 0;
    double totalValue = 0;
    double totalMax = 0;
};

// The file a transfer works on, for the progress window's labels.
struct FtpFileTransfer {
    FtpDirection direction = FtpDirection::Down;
    QString remoteFolder;   // the server's current folder
    QString localFolder;
    QString name;           // relative to both folders, with "/"
};
