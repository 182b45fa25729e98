#pragma once

#include "common/Result.h"

#include <QString>

class ArcRunUi;

// Changes to the browsed archive (ZIP through the ZIP packing engine, LHA through its library):
// members deleted, files added. They run on a worker; a failure comes back as the library's or
// the engine's code.
namespace mArcEdit {

// Runs an archiver library of that kind on command + " @" + a list file of the lines (made in
// tempFolder and removed afterwards).
common::Status RunListCommand(qint32 kind, const QString& tempFolder, const QString& command, const QString& lines);
// Deletes the members a selection list names (folders as folder/*.*).
common::Status DeleteMembers(const QString& archive, qint32 kind, const QString& list, const QString& tempFolder,
    ArcRunUi* ui);
// Adds the items a CR LF list names below base, folders with all they hold.
common::Status AddFiles(const QString& archive, qint32 kind, const QString& base, const QString& list,
    const QString& tempFolder, ArcRunUi* ui);

} // namespace mArcEdit
