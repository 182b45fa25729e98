#pragma once

#include <QString>

class ArcRunUi;

// Changes to the browsed archive (ZIP through the ZIP packing engine, LHA through its library):
// members deleted, files added. Failures are shown in the engine's or the library's box.
namespace mArcEdit {

// Runs an archiver library of that kind on command + " @" + a list file of the lines, the list
// file removed afterwards; a failure is shown in a box with the given title. True on success.
bool RunListCommand(qint32 kind, quint32 owner, const QString& command, const QString& lines, const QString& title);
// Deletes the members a selection list names (folders as folder/*.*); true on success.
bool DeleteMembers(const QString& archive, qint32 kind, const QString& list, ArcRunUi* ui);
// Adds the items a CR LF list names below base, folders with all they hold; true on success.
bool AddFiles(const QString& archive, qint32 kind, const QString& base, const QString& list, ArcRunUi* ui);

} // namespace mArcEdit
