#pragma once

#include "archiver/engine/cArchiverDriver.h"

#include <QtGlobal>

#include <memory>

// The Common Archivers Library driver of a kind bit (packer or unpacker); none for ACE, which
// has no command line, and for an unknown kind.
std::unique_ptr<cArchiverDriver> CreateArchiverDriver(qint32 kind);
