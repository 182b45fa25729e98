/*
 * Sets up the LHA kind over UnLHA32.DLL with the shared driver settings.
 */
#include "archiver/engine/cUnLHA.h"

cUnLHA::cUnLHA()
    : cArchiverDriver({QStringLiteral("LHA"), QStringLiteral("UnLHA32.DLL"), "Unlha", 80, 320, false, 0, false})
{
}
