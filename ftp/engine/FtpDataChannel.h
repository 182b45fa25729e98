#pragma once

#include "ftp/engine/FtpDownloadWriter.h"
#include "ftp/engine/FtpTypes.h"
#include "platform/net/WinsockControl.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>
#include <QThread>

#include <functional>
#include <map>

// The data connection: connecting to the server's passive port or listening for the server,
// listing text, the bytes of a download going to its file and the chunks of an upload, with the
// two progress bars' numbers. What happens on it is reported as signals; it never talks to the
// control connection, the session's transfer operation tells it where to connect or listen.
class FtpDataChannel : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kChunkSize = 25396;
    static constexpr qint64 kChunksPerRead = 40;
    static constexpr qsizetype kWriteBatch = 256 * 1024;
    // A listing line longer than this keeps only its start; a listing is at most kMaxListing bytes.
    static constexpr qsizetype kMaxListingLine = 8192;
    static constexpr qsizetype kMaxListing = qsizetype(256) * 1024 * 1024;

    explicit FtpDataChannel(QObject* parent = nullptr);
    // Waits for the local writes handed over so far.
    ~FtpDataChannel() override;

    platform::WinsockControl& Winsock2() { return m_winsock2; }
    // Takes what already arrived and closes the data connection (or the port waiting for one).
    void CloseWinsock2();
    // What the next data connection carries.
    void SetKind(TransferKind kind) { m_kind = kind; }
    // The server agreed to PROT P: data connections are secured with TLS, as these settings say
    // (the control connection's session, set before each transfer).
    void SetProtected(bool on) { m_protected = on; }
    bool IsProtected() const { return m_protected; }
    void SetTls(const platform::TlsSettings& tls) { m_tls = tls; }
    // Listens on a fresh port of that local address; the port, 0 when we have none to offer.
    quint16 Listen(const QString& localIp);
    // Connects to the server's passive port.
    void ConnectTo(const QString& host, quint16 port);
    // Reply "125"/"150": an upload starts sending, a download reads the size it announces.
    void TransferStart(const QString& line);

    void ClearListing();
    // The listing bytes received so far, handed over.
    QByteArray TakeListing();

    // The file a download writes, beside the one it replaces, on the writer's thread; the ticket
    // that names this download in DownloadOpened and DownloadFinished. A file that cannot be made
    // fails the transfer. resume: a shorter local file is appended to instead (DownloadOpened
    // tells from which offset).
    quint64 OpenDownload(const QString& localPath, qint64 size, bool resume = false);
    // The download goes on from this offset: the bars start there, and the size the server
    // announces (of the whole file or of the rest, depending on the server) is not taken.
    void ResumeDownloadAt(qint64 offset);
    // The download ends: complete, it takes the place of the local file; stopped by the user, it
    // stays as far as it came where there was no file; otherwise the local file stays as it was.
    // DownloadFinished tells the outcome once the disk has it.
    void FinishDownload(FtpDownloadWriter::End end);
    // Runs done on this thread once the local writes handed over so far are done.
    void AfterLocalWork(std::function<void()> done);
    // offset: the bytes the server has already are not sent again.
    bool OpenUpload(const QString& localPath, qint64 size, qint64 offset = 0);
    void FinishUpload();

    FtpProgress& Progress() { return m_progress; }
    void SetPrg1(double value, double maximum);
    void SetPrg2(double value, double maximum);
    qint64 FileSize() const { return m_fileSize; }
    qint64 FileDone() const { return m_fileDone; }
    // The resumed download brought more than the rest of the file: the server sent from elsewhere.
    bool RestIgnored() const { return m_restIgnored; }
    qint64 BatchDone = 0;

signals:
    void Logged(const FtpLogEntry& entry);
    void ProgressChanged(const FtpProgress& progress);
    // Bytes moved: the wait for the server starts again.
    void Activity();
    // The connection to the server's passive port is made.
    void Connected();
    // The data connection ended: the server closed it, or we did once an upload was sent.
    void Closed();
    // The connection broke, or the file cannot be read or written: the transfer has failed.
    void Failed();
    // The local file of that ticket is open; writing goes on at offset.
    void DownloadOpened(quint64 ticket, qint64 offset);
    // The download of that ticket is closed; placed: complete and in place of the local file.
    void DownloadFinished(quint64 ticket, bool placed);

private:
    void writerFailed(FtpDownloadWriter::Stage stage, const QString& name, const QString& reason);
    void dataArrival();
    void takeBytes(const QByteArray& bytes);
    void appendListing(const QByteArray& bytes);
    void writeDownload(const QByteArray& bytes);
    void handOverWrites();
    void dataConnected();
    void accepted(qintptr id);
    // Connected, and secured when it must be: an upload's bytes may go.
    bool canSend() const;
    void sendNextChunk();
    QByteArray readChunk(qint64 length);
    void sendProgress(qint64 bytes);
    void sendComplete();
    void transferFailed(FtpLogKind kind, const QString& name);
    void log(FtpLogKind kind, const QString& text, const QString& detail = {}, qint64 number = 0);
    void showProgress();

    platform::WinsockControl m_winsock2;
    QByteArray m_listing;
    qsizetype m_listingLine = 0;
    // Both go by themselves once the writer has done what it was handed.
    QThread* m_writerThread;
    FtpDownloadWriter* m_writer;
    QByteArray m_unwritten;   // received, not yet handed to the writer
    std::map<quint64, std::function<void()>> m_afterLocalWork;
    quint64 m_localWorkToken = 0;
    quint64 m_ticket = 0;
    bool m_downloading = false;
    bool m_writeFailed = false;
    bool m_resumed = false;
    bool m_restIgnored = false;
    QFile m_file;
    qint64 m_fileSize = 0;
    qint64 m_fileDone = 0;
    qint64 m_readDone = 0;
    QByteArray m_block;
    qsizetype m_blockPos = 0;
    bool m_sendWhenConnected = false;
    // What the data connection carries: set for each transfer.
    TransferKind m_kind = TransferKind::None;
    bool m_protected = false;
    platform::TlsSettings m_tls;
    FtpProgress m_progress;
};
