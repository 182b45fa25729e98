/*
 * Lists one remote folder for an owning operation. Read sends OPENDIR, and READDIR repeats until
 * the server answers EOF or refuses, with each answer's safe entries going to the batch callback.
 * end then closes the handle and calls the done callback. Requests carry the owner's address, so
 * when the owner is forgotten its answers are dropped. A second Read replaces the callbacks of the
 * first.
 */
#include "ftp/engine/SftpFolderReader.h"

#include "ftp/engine/SftpChannel.h"
#include "ftp/engine/SftpOperation.h"
#include "ftp/engine/SftpOperationHost.h"
#include "ftp/engine/SftpProtocol.h"

bool SftpFolderReader::IsSafeName(const QByteArray& name)
{
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\0');
}

void SftpFolderReader::Read(const QByteArray& path, Batch batch, Done done)
{
    m_batch = std::move(batch);
    m_done = std::move(done);
    // With the handle cleared, a refused OPENDIR sends no CLOSE.
    m_handle.clear();
    SftpWriter open = m_host.Channel().Request(SftpProtocol::Opendir);
    open.string(path);
    m_host.Channel().Send(open, &m_owner, [this](quint8 type, SftpReader& body) {
        if (type != SftpProtocol::Handle)
            return end(SftpOperation::Refusal(type, body));
        m_handle = body.string().toByteArray();
        readNext();
    });
}

void SftpFolderReader::readNext()
{
    SftpWriter read = m_host.Channel().Request(SftpProtocol::Readdir);
    read.string(m_handle);
    m_host.Channel().Send(read, &m_owner, [this](quint8 type, SftpReader& body) {
        if (type == SftpProtocol::Status) {
            SftpReader status = body;
            if (status.u32() == SftpProtocol::Eof)
                return end({});
            return end(SftpOperation::Refusal(type, body));
        }
        if (type != SftpProtocol::Name)
            return end(common::Error{SftpError::Failed, QString()});
        const quint32 count = body.u32();
        std::vector<Entry> entries;
        // The count comes from the server, so the reservation is capped at 4096 entries.
        entries.reserve(std::min<quint32>(count, 4096));
        for (quint32 i = 0; i < count && body.ok(); ++i) {
            Entry entry;
            entry.name = body.string().toByteArray();
            body.string(); // the long name: meant for people, not read here
            entry.attributes = body.attributes();
            // An unsafe name is skipped while the rest of the answer is still read.
            if (body.ok() && IsSafeName(entry.name))
                entries.push_back(std::move(entry));
        }
        // A truncated answer ends the read as a failure, and its entries are not handed on.
        if (!body.ok())
            return end(common::Error{SftpError::Failed, QString()});
        m_batch(entries);
        readNext();
    });
}

void SftpFolderReader::end(const common::Status& status)
{
    if (!m_handle.isEmpty()) {
        SftpWriter close = m_host.Channel().Request(SftpProtocol::Close);
        close.string(m_handle);
        // The CLOSE is sent with no owner and no handler, so its answer is not waited for.
        m_host.Channel().Send(close, nullptr, nullptr);
        m_handle.clear();
    }
    // The callback is moved out before the call, since it may start a new Read that sets m_done
    // again.
    Done done = std::move(m_done);
    done(status);
}
