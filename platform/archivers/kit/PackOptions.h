#pragma once

#include "platform/archivers/kit/ArcCommandLine.h"

#include <optional>

namespace arckit {

// The switches of a packing command of the libraries that pack through libarchive: "-r" recurse
// into folders, "-s" hidden files too, "-l0" to "-l9" the level (6 when not given), "-p" a
// password (asked when the command runs).
struct PackOptions {
    int level = 6;
    bool recurse = false;
    bool hidden = false;
    bool password = false;

    // nullopt for any other switch or a level that is no digit. known: further switches allowed.
    static std::optional<PackOptions> of(const ArcCommandLine& line, const QStringList& known = {});
};

} // namespace arckit
