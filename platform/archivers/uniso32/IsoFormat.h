#pragma once

#include "platform/archivers/kit/LibarchiveFormat.h"

namespace arckit {

// ISO 9660 images over libarchive, with their Joliet and Rock Ridge names. Commands: "-x"
// extract with folders, "-e" without, "-t" test, "-y" overwrite all; then archive, target folder
// and specs.
class IsoFormat : public LibarchiveFormat {
public:
    quint16 version() const override { return 100; }
    int run(const QByteArray& command, ArcOutput& output) override;

protected:
    void enableFormats(struct archive* reader) const override;
};

} // namespace arckit
