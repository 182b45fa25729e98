#pragma once

#include "archiver/engine/cArchiverDriver.h"

#include <QtGlobal>

#include <memory>

// The driver of an unpacker bit, ACE's included; none for an unknown kind.
std::unique_ptr<cUnpacker> CreateUnpacker(qint32 kind);
// The Common Archivers Library driver of a kind bit (packer or unpacker), for its command line;
// none for ACE, which has no command line, and for an unknown kind.
std::unique_ptr<cArchiverDriver> CreateArchiverDriver(qint32 kind);
