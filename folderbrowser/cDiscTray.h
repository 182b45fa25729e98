#pragma once

#include <QString>

// Opens and closes the tray of an optical drive, named by its root (mount point). Failures have no
// visible effect; the answer only says whether the drive took the request.
class cDiscTray {
public:
    static bool OpenTray(const QString& root);
    static bool CloseTray(const QString& root);
};
