#pragma once

#include "archiver/engine/cArchiverDriver.h"

// The CAB driver over Cab32.DLL.
class cUnCab : public cArchiverDriver {
public:
    cUnCab();
    qint16 CheckMode() const { return checkMode(); }
};
