/*
 * Sets the 7z traits: 80 bytes per file plus 320, output kept on errors, and eight CRC digits.
 */
#include "archiver/engine/cUn7Zip.h"

cUn7Zip::cUn7Zip()
    : cArchiverDriver({QStringLiteral("7-ZIP"), QStringLiteral("7-zip32.dll"), "SevenZip", 80, 320, false, 0, false, 8})
{
}
