/*
 * Sets up the ISO kind over UnIso32.dll with the shared driver settings.
 */
#include "archiver/engine/cUnIso.h"

cUnIso::cUnIso()
    : cArchiverDriver({QStringLiteral("ISO"), QStringLiteral("UnIso32.dll"), "UnIso", 80, 320, false, 0, false})
{
}
