#pragma once

#include "common/Result.h"

#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <string_view>

namespace platform {
class FolderReader;
struct FolderEntry;
}

// The files of one folder tree that match a pattern, found a piece at a time: each Step reads
// entries until its deadline and returns. Folders whose name begins with "." and links to folders
// are never entered; a folder that cannot be read is noted as an error (errno, its path) and the
// walk goes on.
//
// Each folder's files lie together in a run; SortItems puts every run in name order and the runs
// in folder order, so the comparison can merge two trees folder by folder.
class cFolderWalk {
public:
    struct Item {
        QString name;
        QString foldedName;   // the name case-folded: the comparison key within a folder
        qint64 modified = 0;  // whole seconds since 1970 UTC
        quint64 size = 0;
        int folder = 0;       // FolderName(folder) is the file's folder below the root
    };
    // Items [begin, end) share one case-folded folder.
    struct Run {
        QString foldedFolder;
        qsizetype begin = 0;
        qsizetype end = 0;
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
    // The folders that could not be read since the last call: errno and the folder's full path.
    QList<common::Error> TakeFailures();

    // Sorts each run by case-folded name (then exact folder and name) and the runs by case-folded
    // folder; folders whose names differ only in case become one run.
    void SortItems();
    QList<Item>& Items() { return m_items; }
    const QList<Run>& Runs() const { return m_runs; }
    // The folder below the root, ending in "/" ("" for the root itself).
    const QString& FolderName(int folder) const { return m_folderNames[folder]; }
    qsizetype Count() const;

private:
    common::Status openNext();
    common::Status closeFolder();
    void take(const platform::FolderEntry& entry);
    void joinRuns(qsizetype first, qsizetype last);

    QString m_root;
    QString m_pattern;
    bool m_recurse = false;
    QStringList m_pending;            // folders still to read, the next one last
    std::unique_ptr<platform::FolderReader> m_reader;
    QString m_folder;
    QStringList m_subfolders;         // of the folder being read, in the order found
    QList<Item> m_items;
    QList<Run> m_runs;
    QStringList m_folderNames;
    QList<common::Error> m_failures;
};

// The order of two texts by their UTF-16 units, as QString::compare gives it; inline, because
// sorting and merging a tree's names calls it millions of times.
inline int CompareUnits(const QString& a, const QString& b)
{
    return std::u16string_view(reinterpret_cast<const char16_t*>(a.constData()), size_t(a.size()))
        .compare(std::u16string_view(reinterpret_cast<const char16_t*>(b.constData()), size_t(b.size())));
}

// Moved in memory as plain bytes when a list grows.
Q_DECLARE_TYPEINFO(cFolderWalk::Item, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(cFolderWalk::Run, Q_RELOCATABLE_TYPE);
