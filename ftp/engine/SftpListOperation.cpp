/*
 * Builds a listing of one remote folder into a cFTPList and stores it with the host under the
 * folder's key ending in "/". Entries come from SftpFolderReader. Plain entries are added at once,
 * while links first need STAT and then REALPATH or READLINK. m_read marks the end of the folder
 * read, and m_linksPending counts links still being resolved. endIfDone stores the listing once
 * both are settled.
 */
#include "ftp/engine/SftpListOperation.h"

#include "ftp/engine/SftpProtocol.h"

#include <QDateTime>

SftpListOperation::SftpListOperation(SftpOperationHost& host, const QString& key)
    : SftpOperation(host), m_key(key.endsWith(QLatin1Char('/')) ? key : key + QLatin1Char('/')),
      m_reader(host, *this)
{
    m_path = m_key.toUtf8();
}

void SftpListOperation::Start()
{
    m_list = std::make_unique<cFTPList>();
    m_list->SetFolder(m_key);
    m_reader.Read(
        m_path, [this](std::vector<SftpFolderReader::Entry>& entries) { take(entries); },
        [this](const common::Status& status) {
            if (!status)
                return finish(status);
            m_read = true;
            endIfDone();
        });
}

void SftpListOperation::take(std::vector<SftpFolderReader::Entry>& entries)
{
    for (const SftpFolderReader::Entry& entry : entries) {
        // Names starting with "." are skipped unless the connection shows hidden names.
        if (entry.name.startsWith('.') && !m_host.Params().ShowHidden)
            continue;
        if (entry.attributes.isLink())
            resolveLink(entry);
        else
            add(entry, entry.attributes.isFolder(), QByteArray());
    }
}

// STAT tells what the link leads to (a loop or a dangling link fails), REALPATH where.
void SftpListOperation::resolveLink(const SftpFolderReader::Entry& entry)
{
    ++m_linksPending;
    const QByteArray path = Join(m_path, entry.name);
    SftpWriter stat = request(SftpProtocol::Stat);
    stat.string(path);
    send(stat, [this, entry, path](quint8 type, SftpReader& body) {
        // A failing STAT, as for a loop or a dangling link, makes the entry a non-folder.
        const bool folder = type == SftpProtocol::Attrs && body.attributes().isFolder();
        // A folder is shown by the path it resolves to, anything else by the link's own text.
        SftpWriter target = request(folder ? SftpProtocol::Realpath : SftpProtocol::Readlink);
        target.string(path);
        send(target, [this, entry, folder](quint8 type, SftpReader& body) {
            QByteArray text;
            if (type == SftpProtocol::Name && body.u32() >= 1)
                text = body.string().toByteArray();
            // Without a usable answer, a folder link shows its own path and any other link its
            // name.
            if (text.isEmpty())
                text = folder ? Join(m_path, entry.name) : entry.name;
            add(entry, folder, text);
            --m_linksPending;
            endIfDone();
        });
    });
}

void SftpListOperation::add(const SftpFolderReader::Entry& entry, bool folder, const QByteArray& target)
{
    const SftpAttributes& a = entry.attributes;
    cFTPList::Item item;
    item.name = entry.name;
    item.folder = folder;
    item.attr = a.modeText();
    // A size missing from the attributes shows as 0.
    item.size = a.has(SftpAttributes::HasSize) ? a.size : 0;
    if (a.has(SftpAttributes::HasTimes))
        item.modified = QDateTime::fromSecsSinceEpoch(a.modifyTime);
    // A link keeps its mark; a link folder's path is the folder it leads to.
    if (a.isLink())
        item.link = target;
    m_list->AddEntry(item);
}

void SftpListOperation::endIfDone()
{
    // Ended is checked because a link answer may arrive after a failed read already finished the
    // operation.
    if (!m_read || m_linksPending > 0 || Ended())
        return;
    // The list is moved out to the host, so this runs once, right before finish.
    m_host.StoreListing(m_key, std::move(m_list));
    finish({});
}
