#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// One thing found. A member of an archive has the archive's path in Archive, and its Folder is
// the archive followed by the member's folders, each ended by "\" ("/data/a.zip\docs\").
struct FindResult {
    QString Folder;             // with its trailing separator
    QString Name;
    qint64 Size = 0;
    qint64 Modified = 0;        // seconds since the epoch
    bool IsFolder = false;
    QString Line;               // the first line holding the text (shortened around the match)
    int MatchStart = -1;        // in Line; -1 when no text was searched
    int MatchLength = 0;
    QString Archive;

    QString Path() const { return Folder + Name; }
    bool InArchive() const { return !Archive.isEmpty(); }
};

using FindResults = QList<FindResult>;

// Something the search could not look at; the rest was searched.
struct FindProblem {
    enum class Kind { UnreadableFolder, SkippedFile, LinkLoop, Encrypted };
    Kind What = Kind::UnreadableFolder;
    QString Path;
    int Error = 0;              // errno; 0 for a file that changed while it was read
};

using FindProblems = QList<FindProblem>;

Q_DECLARE_METATYPE(FindResults)
