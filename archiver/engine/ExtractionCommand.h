#pragma once

#include <QString>
#include <QtGlobal>

// The extraction command a kind's library is given, by the options of the extraction dialog.
namespace ExtractionCommand {

struct Options {
    bool useFolderNames = true;  // keep the members' folders below the target
    bool yesToAll = true;        // overwrite without asking
    bool selectedFiles = false;  // the members come from a list file
};

// The command for the kind (an unpacker bit); empty for a kind without one.
QString For(qint32 kind, const Options& options);

} // namespace ExtractionCommand
