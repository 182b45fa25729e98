/*
 * Runs local file work on a thread of its own: each public call wraps its work in a lambda that
 * post() queues there. Files stay in m_files under their ticket from open to close, so later calls
 * find them. A call for a ticket not there, as after a failure, does nothing, except CloseWrite,
 * which still answers with Closed.
 */
#include "ftp/engine/SftpLocalFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

SftpLocalFiles::SftpLocalFiles()
{
    m_thread.setObjectName(QStringLiteral("SFTP local files"));
    m_thread.start();
}

SftpLocalFiles::~SftpLocalFiles()
{
    // Clearing and quitting are posted as the last job, so every job queued before it runs first
    // and the files are closed on the thread that made them. wait() then blocks until the thread
    // has ended.
    post([this] {
        m_files.clear();
        m_thread.quit();
    });
    m_thread.wait();
}

// A helper object on the worker thread carries each call there.
void SftpLocalFiles::post(std::function<void()> work)
{
    // The carrier lives on the worker thread, so the queued functor runs there, and it deletes
    // itself there once the work is done.
    auto* carrier = new QObject;
    carrier->moveToThread(&m_thread);
    QMetaObject::invokeMethod(carrier, [carrier, work = std::move(work)] {
        work();
        delete carrier;
    }, Qt::QueuedConnection);
}

void SftpLocalFiles::fail(quint64 ticket, const QFile& file)
{
    emit Failed(ticket, QFileInfo(file.fileName()).fileName() + QStringLiteral(": ") + file.errorString());
}

void SftpLocalFiles::OpenWrite(quint64 ticket, const QString& path, qint64 offset)
{
    post([this, ticket, path, offset] { openWrite(ticket, path, offset); });
}

void SftpLocalFiles::openWrite(quint64 ticket, const QString& path, qint64 offset)
{
    auto file = std::make_unique<QFile>(path);
    // A link of that name is replaced itself, never written through to where it points.
    if (offset == 0 && QFileInfo(path).isSymLink())
        QFile::remove(path);
    // Offset 0 truncates; any other offset adds ReadWrite, which keeps what is there. Resuming at
    // 600 in a 1000-byte file cuts it to 600 and Opened tells 600. Asking for 1200 fails, since
    // only 1000 bytes are there.
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered
        | (offset == 0 ? QIODevice::Truncate : QIODevice::ReadWrite);
    // offset -1: on from the end of what is there.
    if (!file->open(mode) || (offset > 0 && (file->size() < offset || !file->resize(offset))))
        return fail(ticket, *file);
    if (offset < 0)
        offset = file->size();
    emit Opened(ticket, offset);
    m_files[ticket] = std::move(file);
}

void SftpLocalFiles::Write(quint64 ticket, qint64 offset, const QByteArray& bytes)
{
    post([this, ticket, offset, bytes] {
        const auto it = m_files.find(ticket);
        if (it == m_files.end())
            return;
        QFile& file = *it->second;
        // A download that cannot be written whole is of no use: the part is removed at once.
        if ((file.pos() != offset && !file.seek(offset)) || file.write(bytes) != bytes.size()) {
            fail(ticket, file);
            file.remove();
            m_files.erase(it);
            return;
        }
        emit Written(ticket, bytes.size());
    });
}

void SftpLocalFiles::CloseWrite(quint64 ticket, bool remove)
{
    post([this, ticket, remove] {
        const auto it = m_files.find(ticket);
        QString path;
        if (it != m_files.end()) {
            path = it->second->fileName();
            it->second->close();
            m_files.erase(it);
        }
        // The path is taken before the entry goes; an unknown ticket leaves it empty, and nothing
        // is removed.
        if (remove && !path.isEmpty())
            QFile::remove(path);
        emit Closed(ticket);
    });
}

void SftpLocalFiles::OpenRead(quint64 ticket, const QString& path)
{
    post([this, ticket, path] {
        auto file = std::make_unique<QFile>(path);
        if (!file->open(QIODevice::ReadOnly))
            return fail(ticket, *file);
        emit Opened(ticket, file->size());
        m_files[ticket] = std::move(file);
    });
}

void SftpLocalFiles::Read(quint64 ticket, qint64 offset, qint64 size)
{
    post([this, ticket, offset, size] {
        const auto it = m_files.find(ticket);
        if (it == m_files.end())
            return;
        QFile& file = *it->second;
        QByteArray bytes;
        if (file.pos() == offset || file.seek(offset))
            bytes = file.read(size);
        // A short read fails: reading 64 bytes at offset 64 of a 100-byte file gives only 36. The
        // file stays open until CloseRead.
        if (bytes.size() != size)
            return fail(ticket, file);
        emit ReadDone(ticket, offset, bytes);
    });
}

void SftpLocalFiles::CloseRead(quint64 ticket)
{
    post([this, ticket] { m_files.erase(ticket); });
}

void SftpLocalFiles::MakeFolder(quint64 ticket, const QString& path)
{
    post([this, ticket, path] {
        // A folder already there counts as made.
        if (QFileInfo(path).isDir() || QDir().mkpath(path))
            emit FolderMade(ticket);
        else
            emit Failed(ticket, path);
    });
}

void SftpLocalFiles::Walk(quint64 ticket, const QString& base, const QStringList& paths)
{
    post([this, ticket, base, paths] { walk(ticket, base, paths); });
}

void SftpLocalFiles::walk(quint64 ticket, const QString& base, const QStringList& paths)
{
    const QDir root(base);
    QStringList files;
    QStringList folders;
    QStringList queue;
    // A path given as a file counts by its name alone. Folders are queued as absolute paths, and
    // anything else is dropped.
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isDir())
            queue << info.absoluteFilePath();
        else if (info.isFile())
            files << info.fileName() + QLatin1Char('?') + QString::number(info.size());
    }
    // The walk is breadth first, so a folder is listed before those below it. With base /home/u
    // and path /home/u/docs holding a.txt of 10 bytes and sub/b of 5 bytes, the folders are docs
    // and docs/sub, and the files are docs/a.txt?10 and docs/sub/b?5.
    while (!queue.isEmpty()) {
        const QString folder = queue.takeFirst();
        folders << root.relativeFilePath(folder);
        QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        while (it.hasNext()) {
            const QFileInfo info = it.nextFileInfo();
            // Links to folders are neither followed nor listed; a link to a file counts as a file.
            if (info.isDir() && !info.isSymLink() && !info.fileName().startsWith(QLatin1Char('.')))
                queue << info.absoluteFilePath();
            else if (info.isFile())
                files << root.relativeFilePath(info.absoluteFilePath()) + QLatin1Char('?') + QString::number(info.size());
        }
    }
    emit Walked(ticket, files, folders);
}
