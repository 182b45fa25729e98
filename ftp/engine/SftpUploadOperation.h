#pragma once

#include "ftp/engine/SftpOperation.h"

#include <QByteArray>
#include <QMetaObject>
#include <QString>

// One file to the server: the local file is read ahead on the local-files thread and many
// WRITE requests are in flight at once. A resumed upload goes on from the size the server's
// copy has. Stopped, the server keeps what arrived.
class SftpUploadOperation : public SftpOperation {
public:
    SftpUploadOperation(SftpOperationHost& host, SftpOperation* parent, const QString& localPath,
                        const QByteArray& remotePath, bool resume);
    ~SftpUploadOperation() override;

    void Start() override;
    void Stop() override;

    static constexpr int kRequestsInFlight = 64;

private:
    void localOpened(qint64 size);
    void openRemote(qint64 offset);
    void fill();
    void readDone(qint64 offset, const QByteArray& bytes);
    void fail(const common::Error& error);

    QString m_localPath;
    QByteArray m_remotePath;
    bool m_resume;
    quint64 m_ticket = 0;
    QByteArray m_handle;
    qint64 m_size = 0;
    qint64 m_next = 0;      // the offset of the next local read
    qint64 m_done = 0;
    int m_inFlight = 0;     // local reads and remote writes not answered yet
    bool m_stopped = false;
    QMetaObject::Connection m_opened, m_failed, m_read;
};
