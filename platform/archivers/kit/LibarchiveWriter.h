#pragma once

#include "platform/archivers/kit/ArcOutput.h"
#include "platform/archivers/kit/PackList.h"

#include <QString>

#include <functional>

struct archive;

namespace arckit {

// Packing through libarchive's writer. The archive is written beside its final name and renamed
// over it at the end, so a failure or a cancel leaves what was there; the members of an archive
// already there are kept, but for those the new items replace.
class LibarchiveWriter {
public:
    // Sets the format, filters and options of a new writer; false when libarchive refuses one.
    using Configure = std::function<bool(struct archive* writer)>;
    // Lets a reader read the formats the old archive may be in.
    using EnableOld = std::function<void(struct archive* reader)>;

    LibarchiveWriter(Configure configure, EnableOld enableOld);

    // An error code or 0.
    int write(const QString& archive, const QList<PackItem>& items, ArcOutput& output);

private:
    int copyOld(const QString& archive, struct archive* writer, const QSet<QByteArray>& replaced) const;
    int addItem(struct archive* writer, const PackItem& item, qint64& done, qint64 total, ArcOutput& output) const;

    Configure m_configure;
    EnableOld m_enableOld;
};

} // namespace arckit
