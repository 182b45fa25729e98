#pragma once

#include "app/compare/CompareRecord.h"

#include <QDeadlineTimer>
#include <QList>
#include <QString>

#include <memory>

namespace platform {
class FolderReader;
struct FolderEntry;
}

// The files of one folder tree that match a pattern, found a piece at a time: each Step reads
// entries until its deadline and returns, so the caller's window keeps serving events. Folders
// whose name begins with "." and links to folders are never entered; a folder that cannot be
// read is noted with its error and the walk goes on.
class cFolderWalk {
public:
    // A file with its comparison key: the folder and name case-folded.
    struct Item {
        CompareRecord record;
        QString foldedFolder;
        QString foldedName;
    };
    struct Failure {
        QString folder;    // the folder's full path
        int error = 0;     // errno
    };

    cFolderWalk();
    ~cFolderWalk();

    // root ends with "/".
    void Begin(const QString& root, const QString& pattern, bool recurse);
    // Drops the walk and what it found.
    void Clear();
    // Reads on until the deadline or the end; true while entries remain.
    bool Step(const QDeadlineTimer& deadline);
    bool Done() const { return !m_reader && m_pending.isEmpty(); }

    // The folder being read (or last read), for progress texts.
    const QString& CurrentFolder() const { return m_folder; }
    QList<Item>& Items() { return m_items; }
    // Puts the items in the order of their comparison key: case-folded folder and name, and
    // within equal keys the exact folder and name.
    void SortItems();
    // Failures noted since the last call.
    QList<Failure> TakeFailures();

private:
    bool openNext();
    void closeFolder();
    void take(const platform::FolderEntry& entry);

    QString m_root;
    QString m_pattern;
    bool m_recurse = false;
    QStringList m_pending;            // folders still to read, the next one last
    std::unique_ptr<platform::FolderReader> m_reader;
    QString m_folder;
    QString m_relFolder;
    QString m_foldedFolder;
    QStringList m_subfolders;         // of the folder being read, in the order found
    QList<Item> m_items;
    QList<qsizetype> m_folderStarts;  // where each folder's items begin in m_items
    QList<Failure> m_failures;
};

Q_DECLARE_TYPEINFO(cFolderWalk::Item, Q_RELOCATABLE_TYPE);
