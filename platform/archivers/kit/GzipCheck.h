#pragma once

#include <QString>

#include <functional>

namespace arckit {

// Whether every gzip member of the file inflates cleanly and ends with a matching CRC and
// length; libarchive's gzip reader does not look at that trailer. keepGoing, when given, is asked
// every 100 ms: a big archive takes long, and a false answer ends the check (not intact).
bool gzipStreamIntact(const QString& path, const std::function<bool()>& keepGoing = {});

} // namespace arckit
