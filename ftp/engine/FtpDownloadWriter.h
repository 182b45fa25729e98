#pragma once

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QSaveFile>
#include <QString>

// The local side of downloads, on a thread of its own: each file is written beside the one it
// replaces and takes its place when complete. Writing and the final flush to the disk can take
// long on a busy or slow disk; the window's thread only hands the bytes over. Calls arrive as
// queued calls and are done in the order given. Only a complete download replaces a local file;
// a stopped or failed one leaves nothing behind, and the user's own file stays as it was. A
// resumed download is the exception: it goes on at the end of the part already there, in place,
// so whatever arrives stays a true start of the remote file, and one that is cut leaves its part
// for the next resume.
class FtpDownloadWriter : public QObject {
    Q_OBJECT
public:
    // Undo: a resumed part is cut back to what it held when opened.
    enum class End { Complete, Dropped, Undo };
    enum class Stage { Open, Write };

    // A link of that name is replaced itself, never written through to where it points.
    // resumeUpTo > 0: a missing file, or a plain one holding at most that many bytes, is written
    // in place, appended to; Opened tells where writing goes on.
    void Open(quint64 ticket, const QString& path, qint64 resumeUpTo = 0);
    void Write(const QByteArray& bytes);
    void Finish(quint64 ticket, FtpDownloadWriter::End end);

signals:
    void Opened(quint64 ticket, qint64 offset);
    // The file cannot be made or written; once per file.
    void Failed(FtpDownloadWriter::Stage stage, const QString& name, const QString& reason);
    // The file of that ticket is closed: a complete download in place (placed), or dropped.
    // reason: why a complete download could not take its place.
    void Finished(quint64 ticket, bool placed, const QString& name, const QString& reason);
    // Everything handed over before the call that asked for token is done.
    void Settled(quint64 token);

private:
    void discard();

    bool isOpen() const { return m_file.isOpen() || m_inPlace.isOpen(); }
    QString fileName() const { return m_inPlace.isOpen() ? m_inPlace.fileName() : m_file.fileName(); }
    QIODevice& device() { return m_inPlace.isOpen() ? static_cast<QIODevice&>(m_inPlace) : m_file; }
    // The offset writing goes on from; -1 when the file is to be replaced instead.
    qint64 openInPlace(const QString& path, qint64 resumeUpTo);

    QSaveFile m_file;
    QFile m_inPlace;
    bool m_madeInPlace = false;
    qint64 m_openedAt = 0;
    quint64 m_ticket = 0;
    bool m_failed = false;
};
