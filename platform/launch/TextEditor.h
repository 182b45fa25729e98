#pragma once

#include <QString>

namespace platform {

// Opens a file in the desktop's default application for plain text (where the program once
// started Notepad); without one, in the file's own default application. False when nothing starts.
bool OpenInTextEditor(const QString& path);

} // namespace platform
