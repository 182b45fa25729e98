#pragma once

#include "platform/archivers/kit/LibarchiveFormat.h"

namespace arckit {

// RAR (versions 4 and 5) over libarchive. Commands: "-x" extract with folders, "-e" without,
// "-t" test; "-u" and "-y" (overwrite all) modify; then archive, target folder and specs.
class RarFormat : public LibarchiveFormat {
public:
    quint16 version() const override { return 100; }
    int run(const QByteArray& command, ArcOutput& output) override;

protected:
    void enableFormats(struct archive* reader) const override;
    // A volume of a set (x.part02.rar, or x.rar with x.r00 ...) is read with every volume of its
    // set from the first on, whichever of them was opened.
    QStringList volumesOf(const QString& archive) const override;
};

} // namespace arckit
