#pragma once

#include "common/Result.h"

#include <QString>

// Brings one member found in an archive out to a file of its own, for the desktop's viewer or
// editor. The member is named as the search shows it below its archive ("docs\a.txt"); only its
// last name is used on disk, inside folder, so no name from the archive leads anywhere else.
class cMemberCopy {
public:
    // The file made in folder; errors carry an errno-like code and the member's name.
    static common::Result<QString> CopyOut(const QString& archivePath, const QString& member, const QString& folder);
};
