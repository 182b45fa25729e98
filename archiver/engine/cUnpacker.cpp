/*
 * Gives every browsable driver the same listing and opening steps. List starts a batched read,
 * lets the kind's readListing fill the entries and flushes the last batch. SetArcFile wraps List
 * for the count-returning interface and reports an unreadable archive in a warning box.
 */
#include "archiver/engine/cUnpacker.h"

#include "archiver/engine/ArcError.h"
#include "platform/prompt/SystemMessageBox.h"

common::Status cUnpacker::List(const QString& file, Sink sink)
{
    beginReading(std::move(sink));
    // On failure the partial entries are dropped, so a failed List leaves an empty listing rather
    // than half of one.
    if (!readListing(file)) {
        m_entries.clear();
        return common::Error {ArcError::CannotList, file};
    }
    flush();
    return {};
}

qint16 cUnpacker::SetArcFile(const QString& file)
{
    if (const common::Status listed = List(file); !listed) {
        platform::SystemMessageBox(QStringLiteral("Can not open '") + file + QStringLiteral("' (corrupted archive) !"),
            KindName() + QStringLiteral(" Message"), platform::MB_OK | platform::MB_ICONWARNING);
        return 0;
    }
    // The count is clamped to 32767, the largest qint16, so a listing of 40000 entries answers
    // 32767.
    return qint16(qMin(m_entries.size(), qsizetype(32767)));
}
