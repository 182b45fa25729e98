#pragma once

#include "platform/archivers/kit/PackList.h"

#include <QString>

namespace arckit {

// Writes a cabinet through libgcab: one folder, MSZIP or no compression, names with "\"; the
// members of a cabinet already there are kept unless a new file of the same name replaces them.
// keepFolders false stores the bare file names. An error code or 0.
int writeCabinet(const QString& archive, const QList<PackItem>& items, bool mszip, bool keepFolders);

} // namespace arckit
