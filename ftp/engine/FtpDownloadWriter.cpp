#include "ftp/engine/FtpDownloadWriter.h"

#include <QFileInfo>

void FtpDownloadWriter::Open(quint64 ticket, const QString& path, qint64 resumeUpTo)
{
    discard();
    m_ticket = ticket;
    m_failed = false;
    if (const qint64 offset = openInPlace(path, resumeUpTo); offset >= 0) {
        emit Opened(ticket, offset);
        return;
    }
    if (QFileInfo(path).isSymLink())
        QFile::remove(path);
    m_file.setFileName(path);
    m_failed = !m_file.open(QIODevice::WriteOnly);
    if (m_failed)
        emit Failed(Stage::Open, QFileInfo(path).fileName(), m_file.errorString());
    else
        emit Opened(ticket, 0);
}

// A part that cannot be the remote file's start (larger than it, a link, not a plain file) is
// not resumed: it is replaced by a new download. One as large as the file is complete already.
qint64 FtpDownloadWriter::openInPlace(const QString& path, qint64 resumeUpTo)
{
    if (resumeUpTo <= 0)
        return -1;
    const QFileInfo info(path);
    const bool exists = info.exists() || info.isSymLink();
    if (exists && (info.isSymLink() || !info.isFile() || info.size() > resumeUpTo))
        return -1;
    m_inPlace.setFileName(path);
    if (!m_inPlace.open(QIODevice::WriteOnly | QIODevice::Append))
        return -1;
    m_madeInPlace = !exists;
    // The size once open: what the file holds now is what the server is asked to skip.
    m_openedAt = m_inPlace.size();
    return m_openedAt;
}

void FtpDownloadWriter::Write(const QByteArray& bytes)
{
    if (m_failed || !isOpen())
        return;
    if (device().write(bytes) == bytes.size())
        return;
    // A file that cannot be written is a failed download, never a short one taken as done.
    m_failed = true;
    emit Failed(Stage::Write, QFileInfo(fileName()).fileName(), device().errorString());
}

void FtpDownloadWriter::Finish(quint64 ticket, End end)
{
    const QString name = QFileInfo(fileName()).fileName();
    if (end == End::Undo && ticket == m_ticket && m_inPlace.isOpen())
        m_inPlace.resize(m_openedAt);
    const bool keep = isOpen() && ticket == m_ticket && !m_failed && end == End::Complete;
    if (!keep) {
        discard();
        emit Finished(ticket, false, name, {});
        return;
    }
    // The last bytes wait in the file's buffer until here: a full disk or a failing network
    // drive shows only now. The commit alone would not see a flush that wrote part of them.
    bool placed = false;
    QString reason;
    if (m_inPlace.isOpen()) {
        placed = m_inPlace.flush();
        reason = placed ? QString() : m_inPlace.errorString();
        m_inPlace.close();
    } else {
        placed = m_file.flush() && m_file.commit();
        reason = placed ? QString() : m_file.errorString();
    }
    discard();
    emit Finished(ticket, placed, name, reason);
}

// The file being written beside the local one goes; the local file stays as it was. A part
// resumed in place keeps what it has: all of it is the remote file's start.
void FtpDownloadWriter::discard()
{
    if (m_inPlace.isOpen()) {
        // A file made for a download that brought nothing is not left behind.
        const bool empty = m_inPlace.size() == 0;
        m_inPlace.close();
        if (m_madeInPlace && empty)
            m_inPlace.remove();
        m_madeInPlace = false;
    }
    if (!m_file.isOpen())
        return;
    m_file.cancelWriting();
    m_file.commit();
}
