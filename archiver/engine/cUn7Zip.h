#pragma once

#include "archiver/engine/cArchiverDriver.h"

// The 7-Zip driver over 7-zip32.dll: reads 7z archives and packs them.
class cUn7Zip : public cArchiverDriver {
public:
    cUn7Zip();
    qint16 CheckMode() const { return checkMode(); }
};
