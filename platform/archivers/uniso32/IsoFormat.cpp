/*
 * Reads ISO 9660 images through libarchive's iso9660 reader and hands each command to
 * runSwitchCommand with no extra switches.
 */
#include "platform/archivers/uniso32/IsoFormat.h"

#include <archive.h>

namespace arckit {

void IsoFormat::enableFormats(struct archive* reader) const
{
    archive_read_support_format_iso9660(reader);
}

int IsoFormat::run(const QByteArray& command, ArcOutput& output)
{
    return runSwitchCommand(command, {}, output);
}

} // namespace arckit
