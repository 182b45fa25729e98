#pragma once

#include "ftp/engine/SftpOperation.h"

#include <QByteArray>
#include <QMetaObject>
#include <QString>

// One file from the server, with many READ requests in flight at once so the link stays full.
// Answers go to the local file at their own offsets, on the local-files thread. A resumed
// download starts where the local file ends; a local file larger than the server's is no part of
// it and is downloaded anew. Stopped, the part written so far stays for a later
// resume; a file that cannot be written is removed.
class SftpDownloadOperation : public SftpOperation {
public:
    SftpDownloadOperation(SftpOperationHost& host, SftpOperation* parent, const QByteArray& remotePath,
                          const QString& localPath, bool resume);
    ~SftpDownloadOperation() override;

    void Start() override;
    void Stop() override;
    qint64 Done() const { return m_done; }
    qint64 Size() const { return m_size; }

    static constexpr int kRequestsInFlight = 64;
    // Bytes handed to the local file but not written yet, at most: beyond, no new READ goes out.
    static constexpr qint64 kMostUnwritten = 32 * 1024 * 1024;

private:
    void opened(const QByteArray& handle);
    void localOpened(qint64 offset);
    void fill();
    void readAt(qint64 offset, quint32 length);
    void arrived(qint64 offset, quint32 length, quint8 type, SftpReader& body);
    void endIfDone();
    void fail(const common::Error& error, bool removeLocal);
    void report();

    QByteArray m_remotePath;
    QString m_localPath;
    bool m_resume;
    quint64 m_ticket = 0;
    QByteArray m_handle;
    qint64 m_size = 0;      // from FSTAT; reading goes on to the end the server tells
    bool m_sizeKnown = false;
    qint64 m_next = 0;      // the offset of the next READ
    qint64 m_done = 0;
    int m_inFlight = 0;
    qint64 m_unwritten = 0;
    bool m_eof = false;
    bool m_localOpen = false;
    bool m_closing = false;
    QMetaObject::Connection m_opened, m_failed, m_closed, m_written;
};
