#pragma once

#include <QByteArray>
#include <QObject>
#include <QSaveFile>
#include <QString>

// The local side of downloads, on a thread of its own: each file is written beside the one it
// replaces and takes its place when complete. Writing and the final flush to the disk can take
// long on a busy or slow disk; the window's thread only hands the bytes over. Calls arrive as
// queued calls and are done in the order given. Only a complete download replaces a local file;
// a stopped or failed one leaves nothing behind, and the user's own file stays as it was.
class FtpDownloadWriter : public QObject {
    Q_OBJECT
public:
    enum class End { Complete, Dropped };
    enum class Stage { Open, Write };

    // A link of that name is replaced itself, never written through to where it points.
    void Open(quint64 ticket, const QString& path);
    void Write(const QByteArray& bytes);
    void Finish(quint64 ticket, FtpDownloadWriter::End end);

signals:
    // The file cannot be made or written; once per file.
    void Failed(FtpDownloadWriter::Stage stage, const QString& name, const QString& reason);
    // The file of that ticket is closed: a complete download in place (placed), or dropped.
    // reason: why a complete download could not take its place.
    void Finished(quint64 ticket, bool placed, const QString& name, const QString& reason);
    // Everything handed over before the call that asked for token is done.
    void Settled(quint64 token);

private:
    void discard();

    QSaveFile m_file;
    quint64 m_ticket = 0;
    bool m_failed = false;
};
