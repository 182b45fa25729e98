#pragma once

#include <QtGlobal>

#include <optional>

class QFile;

namespace arckit {

// Where a ZIP's central directory lies, as its end record (or the ZIP64 one it leads to) gives it.
struct ZipDirectory {
    quint64 entries = 0;
    quint64 size = 0;
    quint64 offset = 0;
    // Where the end record (or the ZIP64 one) starts: the directory lies before it.
    quint64 end = 0;
};

// Reads the end of the file for its end record. Nothing when there is none, when its ZIP64
// record is missing or cut off, or when the directory it gives runs past the record.
std::optional<ZipDirectory> findZipDirectory(QFile& file);

} // namespace arckit
