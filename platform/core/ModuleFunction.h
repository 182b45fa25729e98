#pragma once

#include <QString>
#include <QtGlobal>

namespace platform {

// A function of one of our modules, libraries loaded when first needed from the system folder
// (the web engine's page, the sound player); null when the module or the function is missing.
QFunctionPointer ModuleFunction(const QString& file, const char* name);

} // namespace platform
