/*
 * Sends one local file to the server. Start opens it through the shared local-files object under a
 * fresh ticket, and only signals carrying that ticket reach this operation. Once the size is
 * known, a resumed upload first stats the remote path to learn where to go on from; then the
 * remote file is opened and fill keeps up to kRequestsInFlight local reads and their WRITE
 * requests outstanding, each answered write freeing a slot. When every byte is written the handle
 * is closed, and the operation ends on the CLOSE status. Stop and fail close the handle and stop
 * new reads.
 */
#include "ftp/engine/SftpUploadOperation.h"

#include "ftp/engine/SftpLocalFiles.h"
#include "ftp/engine/SftpProtocol.h"

SftpUploadOperation::SftpUploadOperation(SftpOperationHost& host, SftpOperation* parent, const QString& localPath,
                                         const QByteArray& remotePath, bool resume)
    : SftpOperation(host, parent), m_localPath(localPath), m_remotePath(remotePath), m_resume(resume)
{
}

SftpUploadOperation::~SftpUploadOperation()
{
    // Connections are cut so no answer for this ticket reaches the operation once it is gone; the
    // local file is closed only if Start ran and set a ticket.
    QObject::disconnect(m_opened);
    QObject::disconnect(m_failed);
    QObject::disconnect(m_read);
    if (m_ticket)
        m_host.LocalFiles().CloseRead(m_ticket);
}

void SftpUploadOperation::Start()
{
    SftpLocalFiles& local = m_host.LocalFiles();
    m_ticket = m_host.NewTicket();
    const quint64 ticket = m_ticket;
    // Every operation shares the one local-files object, so each handler ignores other tickets.
    m_opened = QObject::connect(&local, &SftpLocalFiles::Opened, &local, whileAlive([this, ticket](quint64 t, qint64 size) {
        if (t == ticket)
            localOpened(size);
    }));
    m_failed = QObject::connect(&local, &SftpLocalFiles::Failed, &local, whileAlive([this, ticket](quint64 t, const QString& reason) {
        if (t == ticket)
            fail(common::Error{SftpError::LocalFile, reason});
    }));
    // Answered on the window's thread, as every answer of the local files.
    m_read = QObject::connect(&local, &SftpLocalFiles::ReadDone, &local,
                              whileAlive([this, ticket](quint64 t, qint64 offset, const QByteArray& bytes) {
                                  if (t == ticket)
                                      readDone(offset, bytes);
                              }));
    local.OpenRead(m_ticket, m_localPath);
}

void SftpUploadOperation::localOpened(qint64 size)
{
    // m_size bounds both the reads and any resume offset.
    m_size = size;
    if (!m_resume)
        return openRemote(0);
    // What the server holds already is not sent again.
    SftpWriter stat = request(SftpProtocol::Stat);
    stat.string(m_remotePath);
    send(stat, [this](quint8 type, SftpReader& body) {
        qint64 have = 0;
        if (type == SftpProtocol::Attrs) {
            const SftpAttributes attributes = body.attributes();
            // Any non-ATTRS answer (such as no such file), a folder or a missing size starts at 0;
            // a remote copy of 5000 bytes against a local 3000 gives 3000, so nothing is written
            // and the file is only closed.
            if (attributes.has(SftpAttributes::HasSize) && !attributes.isFolder())
                have = std::min(attributes.size, m_size);
        }
        openRemote(have);
    });
}

void SftpUploadOperation::openRemote(qint64 offset)
{
    quint32 flags = SftpProtocol::OpenWrite | SftpProtocol::OpenCreate;
    // Truncate only when starting from 0; a resumed open keeps the bytes already there.
    if (offset == 0)
        flags |= SftpProtocol::OpenTruncate;
    SftpWriter open = request(SftpProtocol::Open);
    open.string(m_remotePath).u32(flags).u32(0);
    send(open, [this, offset](quint8 type, SftpReader& body) {
        if (type != SftpProtocol::Handle)
            return fail(Refusal(type, body));
        m_handle = body.string().toByteArray();
        // Both counters start at the offset, so progress shows the resumed part as done.
        m_next = offset;
        m_done = offset;
        m_host.ReportProgress(m_done, m_size);
        fill();
    });
}

void SftpUploadOperation::fill()
{
    const qint64 length = m_host.WriteLength();
    // With WriteLength 32768 and size 100000 from 0, reads go out at 0, 32768, 65536 and 98304,
    // the last of 1696 bytes, all four at once.
    while (!m_stopped && m_inFlight < kRequestsInFlight && m_next < m_size) {
        const qint64 chunk = std::min(length, m_size - m_next);
        ++m_inFlight;
        m_host.LocalFiles().Read(m_ticket, m_next, chunk);
        m_next += chunk;
    }
    // Runs once all reads are issued and every write is answered, including at once for an empty
    // file; clearing the handle keeps CLOSE from being sent twice.
    if (m_inFlight == 0 && m_next >= m_size && !m_handle.isEmpty()) {
        // The server's answer to CLOSE says whether the file was written whole.
        SftpWriter close = request(SftpProtocol::Close);
        close.string(m_handle);
        m_handle.clear();
        send(close, [this](quint8 type, SftpReader& body) { finishOnStatus(type, body); });
    }
}

void SftpUploadOperation::readDone(qint64 offset, const QByteArray& bytes)
{
    // Reads answered after a stop or after the handle is gone are dropped without a write.
    if (m_stopped || m_handle.isEmpty())
        return;
    SftpWriter write = request(SftpProtocol::Write);
    write.reserve(bytes.size() + 64);
    write.string(m_handle).u64(quint64(offset)).string(bytes);
    const qint64 length = bytes.size();
    send(write, [this, length](quint8 type, SftpReader& body) {
        // The status is read from a copy, so Refusal still sees the whole body.
        SftpReader status = body;
        if (type != SftpProtocol::Status || status.u32() != SftpProtocol::Ok)
            return fail(Refusal(type, body));
        // A slot frees only when its write succeeds, so a read counts as in flight until its bytes
        // are on the server.
        --m_inFlight;
        m_done += length;
        m_host.ReportProgress(m_done, m_size);
        fill();
    });
}

void SftpUploadOperation::Stop()
{
    // Set before closing, so fill and readDone start nothing more.
    m_stopped = true;
    closeHandle(m_handle);
}

void SftpUploadOperation::fail(const common::Error& error)
{
    // Only the first failure ends the operation; later ones are ignored.
    if (Ended())
        return;
    Stop();
    finish(error);
}
