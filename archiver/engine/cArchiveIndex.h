#pragma once

#include <QHash>
#include <QList>
#include <QString>

class cArchiveListing;

// The browser's view of a listing: every member with its keys, and the folder tree with the
// files of each folder, built in one pass so a folder shows without rescanning the archive.
// Keys: "\" is the root, \docs\img\ a folder, \docs\img\a.png a file.
class cArchiveIndex {
public:
    struct Member {
        int entry = 0;       // the listing's entry number
        QString pathKey;     // the folder it sits in: \docs\ (a folder member: the folder itself)
        QString folderKey;   // the folder that lists it: pathKey, or the parent for a folder member
        QString name;        // empty for a folder member
    };
    struct Folder {
        QString key;
        QString text;        // the last folder name; the archive's file name for the root
        int parent = -1;
        QList<int> children; // folder numbers, in the order met
        QList<int> files;    // member numbers of the named members whose folder key is this one
    };

    // Reads every entry of the listing; the root's text is rootText.
    void build(const cArchiveListing& listing, const QString& rootText);
    // An index of the root alone, to be filled as a listing's batches arrive.
    void start(const QString& rootText);
    // Reads the entries of the listing from first on; the folders they make are numbered from the
    // folder count before the call on, each after its parent.
    void append(const cArchiveListing& listing, int first);
    void clear();

    int memberCount() const { return int(m_members.size()); }
    const Member& member(int i) const { return m_members[i]; }
    int folderCount() const { return int(m_folders.size()); }
    const Folder& folder(int i) const { return m_folders[i]; }
    // The folder of a key, -1 when there is none; 0 is the root.
    int folderOf(const QString& key) const { return m_folderByKey.value(key, -1); }
    // As folderOf, falling back on a key that differs only in case (the first such).
    int findFolder(const QString& key) const;

    // A driver's FilePath as a path key: "\" separators, a leading and a trailing one, and no
    // empty folder names.
    static QString PathKey(const QString& filePath);
    // The key of the folder that holds a folder key: \docs\ for \docs\img\, "\" for the root.
    static QString ParentKey(const QString& key);

private:
    int ensureFolder(const QString& key);

    QList<Member> m_members;
    QList<Folder> m_folders;
    QHash<QString, int> m_folderByKey;
    // Members of one folder mostly come together: the last folder's path and number are kept so
    // the table is asked only when the folder changes.
    QString m_lastPath;
    int m_lastFolder = -1;
};
