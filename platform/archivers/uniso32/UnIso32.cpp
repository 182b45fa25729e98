// UnIso32: the ISO 9660 image unpacker library.
#include "platform/archivers/kit/ArcLibrary.h"
#include "platform/archivers/uniso32/IsoFormat.h"

ARCKIT_EXPORTS(UnIso, arckit::IsoFormat)
