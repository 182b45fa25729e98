/*
 * Deletes files and folder trees. Start removes file targets at once and queues folder targets.
 * readNextFolder reads queued folders one at a time, removing each file as it is listed and
 * queueing each subfolder. m_removesPending counts REMOVE requests in flight and m_walked marks
 * the end of the walk; whichever of the two finishes last calls removeFolders. removeFolders
 * deletes m_folders from the back, one RMDIR at a time. Any refusal ends the operation with the
 * server's error.
 */
#include "ftp/engine/SftpDeleteTreeOperation.h"

#include "ftp/engine/SftpProtocol.h"

SftpDeleteTreeOperation::SftpDeleteTreeOperation(SftpOperationHost& host, QList<Target> targets)
    : SftpOperation(host), m_targets(std::move(targets)), m_reader(host, *this)
{
}

void SftpDeleteTreeOperation::Start()
{
    for (const Target& target : m_targets) {
        if (target.folder) {
            m_toRead.push_back(target.path);
            m_folders.push_back(target.path);
        } else {
            removeFile(target.path);
        }
    }
    readNextFolder();
}

void SftpDeleteTreeOperation::readNextFolder()
{
    if (m_toRead.empty()) {
        m_walked = true;
        // If removes are still in flight, the answer to the last of them calls removeFolders
        // instead.
        if (m_removesPending == 0)
            removeFolders();
        return;
    }
    const QByteArray folder = m_toRead.front();
    m_toRead.pop_front();
    m_reader.Read(
        folder,
        [this, folder](std::vector<SftpFolderReader::Entry>& entries) {
            for (const SftpFolderReader::Entry& entry : entries) {
                const QByteArray path = Join(folder, entry.name);
                if (entry.attributes.isFolder()) {
                    m_toRead.push_back(path);
                    m_folders.push_back(path);
                } else {
                    removeFile(path);
                }
            }
        },
        [this](const common::Status& status) {
            if (!status)
                return fail(status.error());
            readNextFolder();
        });
}

void SftpDeleteTreeOperation::removeFile(const QByteArray& path)
{
    ++m_removesPending;
    SftpWriter remove = request(SftpProtocol::Remove);
    remove.string(path);
    send(remove, [this](quint8 type, SftpReader& body) {
        --m_removesPending;
        // The status code is read from a copy, so Refusal still gets the body from its start.
        SftpReader status = body;
        if (type != SftpProtocol::Status || status.u32() != SftpProtocol::Ok)
            return fail(Refusal(type, body));
        // Only the last remove answer after the walk starts removing folders, so removeFolders
        // starts once.
        if (m_walked && m_removesPending == 0)
            removeFolders();
    });
}

// Folders were met parents first, so the last met is the deepest.
void SftpDeleteTreeOperation::removeFolders()
{
    if (m_folders.empty())
        return finish({});
    // For example, target "a" with subfolder "a/b" gives m_folders ["a", "a/b"], so "a/b" is
    // removed first.
    const QByteArray folder = m_folders.back();
    m_folders.pop_back();
    SftpWriter rmdir = request(SftpProtocol::Rmdir);
    rmdir.string(folder);
    send(rmdir, [this](quint8 type, SftpReader& body) {
        SftpReader status = body;
        if (type != SftpProtocol::Status || status.u32() != SftpProtocol::Ok)
            return fail(Refusal(type, body));
        removeFolders();
    });
}

void SftpDeleteTreeOperation::fail(const common::Error& error)
{
    finish(error);
}
