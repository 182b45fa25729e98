#include "ftp/engine/FtpDownloadWriter.h"

#include <QFile>
#include <QFileInfo>

void FtpDownloadWriter::Open(quint64 ticket, const QString& path)
{
    discard();
    m_ticket = ticket;
    if (QFileInfo(path).isSymLink())
        QFile::remove(path);
    m_file.setFileName(path);
    m_failed = !m_file.open(QIODevice::WriteOnly);
    if (m_failed)
        emit Failed(Stage::Open, QFileInfo(path).fileName(), m_file.errorString());
}

void FtpDownloadWriter::Write(const QByteArray& bytes)
{
    if (m_failed || !m_file.isOpen())
        return;
    if (m_file.write(bytes) == bytes.size())
        return;
    // A file that cannot be written is a failed download, never a short one taken as done.
    m_failed = true;
    emit Failed(Stage::Write, QFileInfo(m_file.fileName()).fileName(), m_file.errorString());
}

void FtpDownloadWriter::Finish(quint64 ticket, End end)
{
    const QString name = QFileInfo(m_file.fileName()).fileName();
    const bool keep = m_file.isOpen() && ticket == m_ticket && !m_failed && end == End::Complete;
    if (!keep) {
        discard();
        emit Finished(ticket, false, name, {});
        return;
    }
    // The last bytes wait in the file's buffer until here: a full disk or a failing network
    // drive shows only now. The commit alone would not see a flush that wrote part of them.
    const bool placed = m_file.flush() && m_file.commit();
    const QString reason = placed ? QString() : m_file.errorString();
    discard();
    emit Finished(ticket, placed, name, reason);
}

// The file being written beside the local one goes; the local file stays as it was.
void FtpDownloadWriter::discard()
{
    if (!m_file.isOpen())
        return;
    m_file.cancelWriting();
    m_file.commit();
}
