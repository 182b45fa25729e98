/*
 * Sets up the CAB kind over Cab32.DLL with the shared driver settings.
 */
#include "archiver/engine/cUnCab.h"

cUnCab::cUnCab()
    : cArchiverDriver({QStringLiteral("CAB"), QStringLiteral("Cab32.DLL"), "Cab", 80, 320, false, 0, true})
{
}
