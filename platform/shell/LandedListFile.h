#pragma once

#include "platform/shell/ItemIdList.h"

#include <QString>

#include <optional>

class QMimeData;

namespace platform {

// A list file a window hands the desktop (by a drag or the clipboard) names what the window
// will bring out; the desktop copies it into the folder where the user dropped or pasted it, and
// the shell change event of that copy tells the window the target. The archive browser extracts
// into that folder, the FTP window downloads into it.
class LandedListFile {
public:
    // When the event's item is listFile copied or moved whole into a folder outside tempFolder
    // and outside every trash, it is taken back (a copy removed, a moved file put back where it
    // was) and the folder it landed in is the result. A copy still being written is taken at a
    // later event, once it is whole.
    static std::optional<QString> TakeBack(const QString& listFile, const QString& tempFolder, const ItemIdList& pidl,
                                           const QString& path);
    // In the home trash, or in a ".Trash" or ".Trash-<uid>" folder of another volume.
    static bool InTrash(const QString& path);

    // Drag data in this format carries a list file whose window asks the user itself, naming
    // what the list names and the folder, once the file lands: a drop target copies it without
    // a question of its own, which could only name the list file.
    static constexpr const char* AsksOnLandingFormat = "application/x-duopane-asks-on-landing";
    static bool AsksOnLanding(const QMimeData* data);
};

} // namespace platform
