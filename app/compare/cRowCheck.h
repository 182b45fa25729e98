#pragma once

#include "app/compare/CompareRecord.h"

#include <QString>

// The lists show both trees as they were when compared, and the user acts on them later, when
// other programs may have changed either side. These say whether a row still holds on disk, so
// that an action never takes a file the comparison did not see (a folder that took a file's name,
// a file written anew) nor deletes the last copy of one.
class cRowCheck {
public:
    // The row's own file is still the listed one: a file of the row's size and time in folder.
    static bool Unchanged(const QString& folder, const CompareRecord& record);
    // The other side's file in folder (of the same name, or one that differs only in case) is
    // still older than the row's by more than tolerance seconds, or there is none.
    static bool OlderThere(const QString& folder, const CompareRecord& record, int tolerance);
    // The other side still holds a copy of the row's file (in folder, the row's own in ownFolder):
    // a file of that name (letter case aside) whose time is the row's within tolerance seconds, and
    // not a link that leads to the row's file itself.
    static bool CopyThere(const QString& ownFolder, const QString& folder, const CompareRecord& record, int tolerance);
};
