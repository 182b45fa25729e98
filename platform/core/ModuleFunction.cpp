/*
 * Resolves name in the library at SystemFolder() plus file; the no-unload hint keeps the library
 * loaded after this QLibrary goes.
 */
#include "platform/core/ModuleFunction.h"

#include "platform/core/SystemFolders.h"

#include <QLibrary>

namespace platform {

QFunctionPointer ModuleFunction(const QString& file, const char* name)
{
    QLibrary module(SystemFolder() + file);
    module.setLoadHints(QLibrary::PreventUnloadHint);
    return module.resolve(name);
}

} // namespace platform
