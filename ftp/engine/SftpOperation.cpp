/*
 * Shared ground for operations. Requests go out registered under the operation, so its answers can
 * be dropped. finish() ends it once and reports to its parent or the host. m_life, held only here,
 * lets queued work see whether the operation still exists.
 */
#include "ftp/engine/SftpOperation.h"

#include "ftp/engine/SftpProtocol.h"

#include <QTimer>

SftpOperation::~SftpOperation()
{
    m_host.ForgetRequests(*this);
}

common::Error SftpOperation::Refusal(quint8 type, SftpReader& body)
{
    // A server status with code 2 gives StatusBase + 2 and the server's message. Any other packet,
    // or a status cut short, gives Failed.
    if (type != SftpProtocol::Status)
        return common::Error{SftpError::Failed, QString()};
    const quint32 code = body.u32();
    const QString message = QString::fromUtf8(body.string());
    if (!body.ok())
        return common::Error{SftpError::Failed, QString()};
    return common::Error{SftpError::StatusBase + int(code), message};
}

QByteArray SftpOperation::Join(const QByteArray& folder, const QByteArray& name)
{
    if (folder.endsWith('/'))
        return folder + name;
    return folder + '/' + name;
}

void SftpOperation::send(SftpWriter& packet, SftpChannel::Handler handler)
{
    m_host.Channel().Send(packet, this, std::move(handler));
}

void SftpOperation::closeHandle(QByteArray& handle)
{
    if (handle.isEmpty())
        return;
    SftpWriter close = request(SftpProtocol::Close);
    close.string(handle);
    // The close is sent with no owner and no handler, so the operation need not wait for its
    // answer.
    m_host.Channel().Send(close, nullptr, nullptr);
    handle.clear();
}

void SftpOperation::finish(const common::Status& status)
{
    if (m_ended)
        return;
    m_ended = true;
    m_host.ForgetRequests(*this);
    if (m_parent)
        m_parent->SubOperationEnded(*this, status);
    else
        m_host.Finish(*this, status);
}

void SftpOperation::finishOnStatus(quint8 type, SftpReader& body)
{
    if (type == SftpProtocol::Status) {
        // The code is read from a copy, so Refusal still reads the body from its start.
        SftpReader copy = body;
        if (copy.u32() == SftpProtocol::Ok)
            return finish({});
    }
    finish(Refusal(type, body));
}

void SftpOperation::later(std::function<void()> work)
{
    QTimer::singleShot(0, [life = std::weak_ptr<int>(m_life), work = std::move(work)] {
        if (life.lock())
            work();
    });
}
