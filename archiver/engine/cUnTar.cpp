/*
 * Sets up the TAR kind over Tar32.DLL with the shared driver settings.
 */
#include "archiver/engine/cUnTar.h"

cUnTar::cUnTar()
    : cArchiverDriver({QStringLiteral("TAR"), QStringLiteral("Tar32.DLL"), "Tar", 81, 324, true, 0, false})
{
}
