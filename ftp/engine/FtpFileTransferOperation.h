#pragma once

#include "ftp/engine/FtpOperation.h"

// One file of a batch: the local file opened, the RETR or STOR with its data connection as a
// sub-operation, and the local file closed by the outcome; a download ends once its file is
// closed. Only a complete download replaces a local file; one the user stopped stays as far as it
// came where there was no file, and a failed one, or a stopped one over a file the user has,
// leaves the local file as it was (the download writer keeps that rule).
// Resumed, a download goes on at the end of a shorter local file (REST with its size), an upload
// at the end of a shorter remote one (SIZE, then REST with it). When the server refuses the REST,
// the user decides whether the whole file goes again; the part already there is never appended to
// with bytes from the file's start.
class FtpFileTransferOperation : public FtpOperation {
public:
    // path: relative to the local folder and to the server's current folder, with "/".
    FtpFileTransferOperation(FtpOperationHost& session, FtpDirection direction, const QString& localFolder,
                             const QString& path, qint64 size, bool resume = false);

    void Start() override;
    void Reply(const FtpReply& reply) override;
    void SubOperationDone(CommandState outcome) override;
    void DownloadOpened(quint64 ticket, qint64 offset) override;
    void DownloadFinished(quint64 ticket, bool placed) override;
    void Abandoned(CommandState outcome) override;
    void Decided(bool yes) override;

    // The local path a remote path goes to; empty when the name would lead out of the folder.
    static QString LocalPathFor(const QString& localFolder, const QString& relativeRemotePath);

private:
    enum class State { Opening, RemoteSize, Moving, Asking, Closing };

    void startDownload(bool resume);
    void download(qint64 offset);
    void startUpload(qint64 offset);
    void remoteSize(const FtpReply& reply);
    void askFullTransfer(FtpLogKind why);
    // Logged when the data connection carried less than the whole file.
    bool endedShort();

    FtpDirection m_direction;
    QString m_localFolder;
    QString m_path;
    qint64 m_size;
    bool m_resume;
    quint64 m_ticket = 0;
    bool m_transferred = false;
    bool m_restRefused = false;
    State m_state = State::Opening;
};
