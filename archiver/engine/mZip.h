#pragma once

#include "common/Result.h"

#include <QString>
#include <QStringList>

class ArcRunUi;

// The ZIP packing engine over the zip library (InfoZip32): add, update, freshen, move, delete
// entries and repair, with the command texts the packing dialog and the archive browser use
// ("a -r -s -v -l6", "d", "a -s -r -l6").
namespace mZip {

// The parts of a command text.
struct Command {
    QChar action;            // A, F, U, M, D or X
    bool encrypt = false;    // -p
    bool systemAndHidden = false;  // -s
    bool comment = false;    // -c
    bool recurse = false;    // -r
    bool verbose = false;    // -v
    bool fullPath = false;   // -d: names carry the base folder
    char level = '6';        // -l0 … -l9
};

enum class CommandError { None, UnknownCommand, BadLevel };
CommandError ParseCommand(const QString& text, Command& command);

// The names handed to the zip library for a CR LF list below base: folders as folder\*.*
// (with base's separator), the base in front with full-path names; quotes around a name dropped.
// Delete and repair take the lines as they are.
QStringList PackNames(const Command& command, const QString& base, const QString& list);

// Runs the command on the archive. A failure comes back as a code of ArcError (the library's
// result as ZipResult + result). ui shows the progress and asks for the password and the comment;
// without one the run shows nothing and asks for the password through the prompt service. One run
// at a time: the library keeps a run's state.
common::Status run(const QString& command, const QString& archive, const QString& base, const QString& list,
    ArcRunUi* ui = nullptr);

// The text of the zip library's result (2 .. 18); empty for a result that shows no box.
QString ErrorText(int code);

} // namespace mZip
