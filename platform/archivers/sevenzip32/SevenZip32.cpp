// 7-zip32: the 7z unpacker and packer library.
#include "platform/archivers/kit/ArcLibrary.h"
#include "platform/archivers/sevenzip32/SevenZipFormat.h"

ARCKIT_EXPORTS(SevenZip, arckit::SevenZipFormat)
