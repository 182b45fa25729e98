/*
 * Downloads one remote file into a local file through the host's local-files object, which answers
 * by signals tagged with a ticket. The steps run in order: OPEN, FSTAT for the size, then opening
 * the local file. Its Opened signal starts the READ requests, and each answer is written at its
 * own offset. fill keeps up to kRequestsInFlight requests out and holds back while too much waits
 * to be written. When EOF is seen and no request is left, both files are closed, and the local
 * Closed signal finishes the operation.
 */
#include "ftp/engine/SftpDownloadOperation.h"

#include "ftp/engine/SftpLocalFiles.h"
#include "ftp/engine/SftpProtocol.h"

SftpDownloadOperation::SftpDownloadOperation(SftpOperationHost& host, SftpOperation* parent,
                                             const QByteArray& remotePath, const QString& localPath, bool resume)
    : SftpOperation(host, parent), m_remotePath(remotePath), m_localPath(localPath), m_resume(resume)
{
}

SftpDownloadOperation::~SftpDownloadOperation()
{
    // The signals come from the shared local-files object, which outlives this operation, so the
    // connections are cut here.
    QObject::disconnect(m_opened);
    QObject::disconnect(m_failed);
    QObject::disconnect(m_closed);
    QObject::disconnect(m_written);
}

void SftpDownloadOperation::Start()
{
    SftpLocalFiles& local = m_host.LocalFiles();
    m_ticket = m_host.NewTicket();
    // Other operations share the local-files object, so each handler acts only on this operation's
    // ticket.
    const quint64 ticket = m_ticket;
    m_opened = QObject::connect(&local, &SftpLocalFiles::Opened, &local, whileAlive([this, ticket](quint64 t, qint64 offset) {
        if (t == ticket)
            localOpened(offset);
    }));
    m_failed = QObject::connect(&local, &SftpLocalFiles::Failed, &local, whileAlive([this, ticket](quint64 t, const QString& reason) {
        if (t == ticket)
            fail(common::Error{SftpError::LocalFile, reason}, true);
    }));
    m_closed = QObject::connect(&local, &SftpLocalFiles::Closed, &local, whileAlive([this, ticket](quint64 t) {
        if (t == ticket)
            finish({});
    }));
    m_written = QObject::connect(&local, &SftpLocalFiles::Written, &local, whileAlive([this, ticket](quint64 t, qint64 bytes) {
        if (t != ticket)
            return;
        m_unwritten -= bytes;
        fill();
    }));
    SftpWriter open = request(SftpProtocol::Open);
    // The open flags ask for reading, followed by an attribute block with no flags set.
    open.string(m_remotePath).u32(SftpProtocol::OpenRead).u32(0);
    send(open, [this](quint8 type, SftpReader& body) {
        if (type != SftpProtocol::Handle)
            return fail(Refusal(type, body), false);
        opened(body.string().toByteArray());
    });
}

void SftpDownloadOperation::opened(const QByteArray& handle)
{
    m_handle = handle;
    SftpWriter stat = request(SftpProtocol::Fstat);
    stat.string(m_handle);
    send(stat, [this](quint8 type, SftpReader& body) {
        // A failed FSTAT is no error: the size stays 0, and reading finds the end through EOF.
        if (type == SftpProtocol::Attrs) {
            const SftpAttributes attributes = body.attributes();
            if (attributes.has(SftpAttributes::HasSize)) {
                m_size = attributes.size;
                m_sizeKnown = true;
            }
        }
        // The local file is made (or opened at its end) only once the server agreed to send.
        m_host.LocalFiles().OpenWrite(m_ticket, m_localPath, m_resume ? -1 : 0);
    });
}

void SftpDownloadOperation::localOpened(qint64 offset)
{
    // A local part longer than the remote file cannot be the file's beginning. For example, with
    // 5000 bytes here and 4000 on the server, the local file is opened again at 0 and downloaded
    // whole.
    if (m_resume && m_sizeKnown && offset > m_size) {
        m_resume = false;
        m_host.LocalFiles().OpenWrite(m_ticket, m_localPath, 0);
        return;
    }
    m_localOpen = true;
    m_next = offset;
    m_done = offset;
    report();
    // The first request goes out whatever the size said: it finds the end of a file that is
    // shorter than the part already here.
    readAt(m_next, m_host.ReadLength());
    m_next += m_host.ReadLength();
    fill();
}

// Requests go out to the size the server told and one beyond, which finds the end (or a file
// that grew meanwhile).
void SftpDownloadOperation::fill()
{
    const quint32 length = m_host.ReadLength();
    // For example, with size 100000 and length 32768, after the first request at 0 further reads
    // go out at 32768, 65536 and 98304. The next offset, 131072, is past the size, so fill stops.
    while (!m_eof && !m_closing && m_inFlight < kRequestsInFlight && m_next <= m_size && m_unwritten < kMostUnwritten) {
        readAt(m_next, length);
        m_next += length;
    }
}

void SftpDownloadOperation::readAt(qint64 offset, quint32 length)
{
    ++m_inFlight;
    SftpWriter read = request(SftpProtocol::Read);
    read.string(m_handle).u64(quint64(offset)).u32(length);
    send(read, [this, offset, length](quint8 type, SftpReader& body) { arrived(offset, length, type, body); });
}

void SftpDownloadOperation::arrived(qint64 offset, quint32 length, quint8 type, SftpReader& body)
{
    --m_inFlight;
    if (type == SftpProtocol::Data) {
        const QByteArrayView bytes = body.string();
        // An answer longer than asked for breaks the protocol, and the partial local file is
        // removed.
        if (!body.ok() || bytes.size() > qsizetype(length))
            return fail(common::Error{SftpError::Failed, QString()}, true);
        m_host.LocalFiles().Write(m_ticket, offset, bytes.toByteArray());
        // m_unwritten shrinks again when Written reports the bytes as stored, and that call runs
        // fill again.
        m_unwritten += bytes.size();
        m_done += bytes.size();
        // If the file grew on the server, the size grows with it, so fill asks further.
        m_size = std::max(m_size, offset + bytes.size());
        // A short answer before the end: the rest is asked for again.
        if (bytes.size() < qsizetype(length) && !m_eof)
            readAt(offset + bytes.size(), length - quint32(bytes.size()));
        report();
        fill();
        return endIfDone();
    }
    SftpReader status = body;
    // The status code is read from a copy, so Refusal still gets the whole status.
    if (type == SftpProtocol::Status && status.u32() == SftpProtocol::Eof) {
        m_eof = true;
        return endIfDone();
    }
    fail(Refusal(type, body), true);
}

void SftpDownloadOperation::endIfDone()
{
    // Closing waits until every READ has been answered and the local file is open.
    if (!m_eof || m_inFlight > 0 || m_closing || !m_localOpen)
        return;
    // m_closing also stops fill, so no READ goes out after the CLOSE.
    m_closing = true;
    closeHandle(m_handle);
    m_host.LocalFiles().CloseWrite(m_ticket, false);
}

void SftpDownloadOperation::Stop()
{
    // The local file is closed without being removed, so the part written stays for a resume.
    m_closing = true;
    closeHandle(m_handle);
    if (m_ticket)
        m_host.LocalFiles().CloseWrite(m_ticket, false);
}

void SftpDownloadOperation::fail(const common::Error& error, bool removeLocal)
{
    // Answers still in flight may fail too; only the first failure counts.
    if (Ended())
        return;
    m_closing = true;
    closeHandle(m_handle);
    // The local file is closed only if it was opened, unless it is to be removed anyway.
    if (m_localOpen || removeLocal)
        m_host.LocalFiles().CloseWrite(m_ticket, removeLocal);
    finish(error);
}

void SftpDownloadOperation::report()
{
    m_host.ReportProgress(m_done, m_size);
}
