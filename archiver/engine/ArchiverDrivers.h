#pragma once

#include "archiver/engine/cArchiverDriver.h"

#include <QString>
#include <QtGlobal>

#include <memory>

// The driver of an unpacker bit, ACE's included; none for an unknown kind.
std::unique_ptr<cUnpacker> CreateUnpacker(qint32 kind);
// The Common Archivers Library driver of a kind bit (packer or unpacker), for its command line;
// none for ACE, which has no command line, and for an unknown kind.
std::unique_ptr<cArchiverDriver> CreateArchiverDriver(qint32 kind);
// The kind bit an archive's name says (the last extension: x.tar.gz is of the TAR family), and the
// kind by name or, when the name says nothing, by the file's first bytes; 0 for no archive.
qint32 KindOfArchiveName(const QString& file);
qint32 KindOfArchiveFile(const QString& file);
