#pragma once

#include <QString>

namespace arckit {

// Whether every gzip member of the file inflates cleanly and ends with a matching CRC and
// length; libarchive's gzip reader does not look at that trailer.
bool gzipStreamIntact(const QString& path);

} // namespace arckit
