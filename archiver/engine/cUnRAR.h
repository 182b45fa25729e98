#pragma once

#include "archiver/engine/cArchiverDriver.h"

// The RAR driver over UnRAR32.DLL.
class cUnRAR : public cArchiverDriver {
public:
    cUnRAR();
    qint16 CheckMode() const { return checkMode(); }
};
