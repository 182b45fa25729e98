/*
 * Resolves a path with REALPATH, checks with STAT that the result is a folder, then stores it as
 * the host's current folder, ending in "/". Start sends the first request; check is called from
 * its answer and sends the second. A refusal at either step finishes the operation with the
 * server's error.
 */
#include "ftp/engine/SftpChangeFolderOperation.h"

#include "ftp/engine/SftpProtocol.h"

SftpChangeFolderOperation::SftpChangeFolderOperation(SftpOperationHost& host, const QString& path)
    : SftpOperation(host), m_path(path.isEmpty() ? QStringLiteral(".") : path)
{
}

void SftpChangeFolderOperation::Start()
{
    SftpWriter real = request(SftpProtocol::Realpath);
    real.string(m_path.toUtf8());
    send(real, [this](quint8 type, SftpReader& body) {
        if (type != SftpProtocol::Name)
            return finish(Refusal(type, body));
        const QByteArray resolved = body.u32() >= 1 ? body.string().toByteArray() : QByteArray();
        // A NAME answer with no entries, or with a relative name, counts as a failure, because
        // only an absolute path can serve as the key.
        if (!body.ok() || !resolved.startsWith('/'))
            return finish(common::Error{SftpError::Failed, m_path});
        check(resolved);
    });
}

void SftpChangeFolderOperation::check(const QByteArray& resolved)
{
    SftpWriter stat = request(SftpProtocol::Stat);
    stat.string(resolved);
    send(stat, [this, resolved](quint8 type, SftpReader& body) {
        if (type != SftpProtocol::Attrs)
            return finish(Refusal(type, body));
        if (!body.attributes().isFolder())
            return finish(common::Error{SftpError::NoFolder, QString::fromUtf8(resolved)});
        m_folder = QString::fromUtf8(resolved);
        // For example, "/home/u" becomes "/home/u/", while "/" stays "/".
        if (!m_folder.endsWith(QLatin1Char('/')))
            m_folder += QLatin1Char('/');
        m_host.SetCurrentFolder(m_folder);
        finish({});
    });
}
