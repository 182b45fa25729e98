/*
 * Turns listing paths into backslash keys and builds the folder tree as entries arrive: each
 * member gets its keys, and each new folder key gets a folder after its parents, found again
 * through the hash. start must come before append, since every parent chain ends at root folder 0.
 */
#include "archiver/engine/cArchiveIndex.h"

#include "archiver/engine/cArchiveListing.h"

namespace {

const QString root = QStringLiteral("\\");

} // namespace

QString cArchiveIndex::PathKey(const QString& filePath)
{
    QString path = filePath;
    path.replace(u'/', u'\\');
    // A key already in form is returned as is; otherwise "docs//img/" splits into docs and img and
    // gives \docs\img\, and an empty path gives the root.
    if (path.startsWith(u'\\') && path.endsWith(u'\\') && !path.contains(QStringLiteral("\\\\")))
        return path;
    const QStringList parts = path.split(u'\\', Qt::SkipEmptyParts);
    return parts.isEmpty() ? root : root + parts.join(u'\\') + root;
}

QString cArchiveIndex::ParentKey(const QString& key)
{
    if (key.size() <= 1)
        return root;
    return key.left(key.lastIndexOf(u'\\', key.size() - 2) + 1);
}

void cArchiveIndex::clear()
{
    m_members.clear();
    m_folders.clear();
    m_folderByKey.clear();
    m_lastPath.clear();
    m_lastFolder = -1;
}

int cArchiveIndex::findFolder(const QString& key) const
{
    if (const int exact = folderOf(key); exact >= 0)
        return exact;
    for (int f = 0; f < m_folders.size(); ++f) {
        if (m_folders[f].key.compare(key, Qt::CaseInsensitive) == 0)
            return f;
    }
    return -1;
}

int cArchiveIndex::ensureFolder(const QString& key)
{
    if (const auto found = m_folderByKey.constFind(key); found != m_folderByKey.cend())
        return found.value();
    // The recursion ends at the root that start put in the table, so parents are numbered before
    // their children.
    const int parent = ensureFolder(ParentKey(key));
    Folder folder;
    folder.key = key;
    folder.text = key.mid(ParentKey(key).size()).chopped(1);
    folder.parent = parent;
    const int number = int(m_folders.size());
    m_folders << folder;
    m_folders[parent].children << number;
    m_folderByKey.insert(key, number);
    return number;
}

void cArchiveIndex::build(const cArchiveListing& listing, const QString& rootText)
{
    start(rootText);
    m_members.reserve(listing.Count());
    append(listing, 0);
}

void cArchiveIndex::start(const QString& rootText)
{
    clear();
    m_folders << Folder {root, rootText, -1, {}, {}};
    m_folderByKey.insert(root, 0);
}

void cArchiveIndex::append(const cArchiveListing& listing, int first)
{
    const int count = listing.Count();
    for (int i = first; i < count; ++i) {
        const QString filePath = listing.FilePath(i);
        Member m;
        m.entry = i;
        if (m_lastFolder >= 0 && filePath == m_lastPath) {
            m.pathKey = m_folders[m_lastFolder].key;
        } else {
            m.pathKey = PathKey(filePath);
            m_lastPath = filePath;
            m_lastFolder = ensureFolder(m.pathKey);
        }
        m.name = listing.FileName(i);
        // A folder member is listed by its parent folder and added to no folder's files.
        if (m.name.isEmpty()) {
            m.folderKey = ParentKey(m.pathKey);
        } else {
            m.folderKey = m.pathKey;
            m_folders[m_lastFolder].files << int(m_members.size());
        }
        m_members << m;
    }
}
