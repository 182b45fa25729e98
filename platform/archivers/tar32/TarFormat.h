#pragma once

#include "platform/archivers/kit/LibarchiveFormat.h"
#include "platform/archivers/kit/PackOptions.h"

namespace arckit {

// The TAR family and its relatives over libarchive: tar compressed by gzip, bzip2, compress, xz,
// lzma, zstd, lz4 or lzip (and those compressed single files), cpio, ar and Debian packages, RPM
// and XAR. Commands are tar's key letters, "xvfo" and the like: x extract, t test, v list names,
// f archive follows, o overwrite, a names as given; then the archive, the target folder and the
// member specs. "cvf -r -s -l6 archive base/ specs" packs tar.xz, tar.zst, tar.gz or tar, as the
// archive's name says (PackOptions tells the switches).
class TarFormat : public LibarchiveFormat {
public:
    quint16 version() const override { return 100; }
    int run(const QByteArray& command, ArcOutput& output) override;

protected:
    void enableFormats(struct archive* reader) const override;
    // A compressed single file is read as one member; a plain file, or a compressed one named as
    // a tar that does not read as one, is no archive of ours.
    bool readsOwnKind(struct archive* reader, const QString& archive) const override;

private:
    int create(const QString& archive, const ArcTargetAndSpecs& rest, const PackOptions& options, ArcOutput& output);
};

} // namespace arckit
