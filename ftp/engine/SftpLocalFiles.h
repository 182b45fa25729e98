#pragma once

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <map>
#include <memory>

// The local side of SFTP transfers, on a thread of its own: opening, writing and closing files
// can take long on a slow or full disk, and the window's thread only hands bytes over. Every
// call is queued to that thread and done in the order given; what comes back is a signal with
// the ticket of the file it belongs to, emitted on that thread: connect with this object as the
// context, so the answer arrives on the window's thread.
class SftpLocalFiles : public QObject {
    Q_OBJECT
public:
    SftpLocalFiles();
    ~SftpLocalFiles() override;

    // offset 0 makes a new file, replacing one that was there; a larger offset resumes one that
    // holds at least that many bytes, cutting what lies beyond; -1 resumes at its end. Opened
    // tells the offset writing goes on from.
    void OpenWrite(quint64 ticket, const QString& path, qint64 offset);
    // Written tells when the bytes went to the file, so a fast server cannot fill the memory
    // while a slow disk lags behind.
    void Write(quint64 ticket, qint64 offset, const QByteArray& bytes);
    // Closed is told once the bytes are on their way to the disk; `remove` drops the file.
    void CloseWrite(quint64 ticket, bool remove);
    void OpenRead(quint64 ticket, const QString& path);
    void Read(quint64 ticket, qint64 offset, qint64 size);
    void CloseRead(quint64 ticket);
    // Makes a folder with its missing parents.
    void MakeFolder(quint64 ticket, const QString& path);
    // The files below local paths, all in one folder: "relative path?size" with "/", folders
    // whose names begin with "." left out; and the folders met, relative, parents first.
    void Walk(quint64 ticket, const QString& base, const QStringList& paths);

signals:
    void Failed(quint64 ticket, const QString& reason);
    void Closed(quint64 ticket);
    void Written(quint64 ticket, qint64 bytes);
    void Opened(quint64 ticket, qint64 size);
    void ReadDone(quint64 ticket, qint64 offset, const QByteArray& bytes);
    void FolderMade(quint64 ticket);
    void Walked(quint64 ticket, const QStringList& files, const QStringList& folders);

private:
    void post(std::function<void()> work);
    void fail(quint64 ticket, const QFile& file);
    void openWrite(quint64 ticket, const QString& path, qint64 offset);
    void walk(quint64 ticket, const QString& base, const QStringList& paths);

    QThread m_thread;
    // Touched on the worker thread only.
    std::map<quint64, std::unique_ptr<QFile>> m_files;
};
