/*
 * Sets up the RAR kind over UnRAR32.DLL with the shared driver settings.
 */
#include "archiver/engine/cUnRAR.h"

cUnRAR::cUnRAR()
    : cArchiverDriver({QStringLiteral("RAR"), QStringLiteral("UnRAR32.DLL"), "Unrar", 80, 320, false, 0, false})
{
}
