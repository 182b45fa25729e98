#pragma once

#include "archiver/engine/cArchiverDriver.h"

// The ISO 9660 driver over UnIso32.dll (Joliet and Rock Ridge names).
class cUnIso : public cArchiverDriver {
public:
    cUnIso();
    qint16 CheckMode() const { return checkMode(); }
};
