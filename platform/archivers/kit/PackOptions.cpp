/*
 * Turns a parsed command line into PackOptions, refusing any switch outside the packing ones and
 * the caller's extras, and any level that is not a single digit.
 */
#include "platform/archivers/kit/PackOptions.h"

namespace arckit {

std::optional<PackOptions> PackOptions::of(const ArcCommandLine& line, const QStringList& known)
{
    const QStringList allowed = known + QStringList {"-r", "-s", "-p"};
    if (!line.onlyKnownSwitches(allowed, QStringLiteral("-l")))
        return std::nullopt;
    PackOptions options;
    if (const auto level = line.value(QStringLiteral("-l"))) {
        // Only one digit passes: "-l9" gives 9, while "-l10" or "-lx" rejects the whole command
        // rather than falling back to 6.
        if (level->size() != 1 || !level->at(0).isDigit())
            return std::nullopt;
        options.level = level->at(0).digitValue();
    }
    options.recurse = line.has(QStringLiteral("-r"));
    options.hidden = line.has(QStringLiteral("-s"));
    options.password = line.has(QStringLiteral("-p"));
    return options;
}

} // namespace arckit
