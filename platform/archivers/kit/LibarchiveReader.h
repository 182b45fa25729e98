#pragma once

#include "platform/archivers/kit/MemoryWatch.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <archive.h>

#include <memory>
#include <vector>

struct archive_entry;

namespace arckit {

// A libarchive reading handle over an archive's files (one, or every volume of a set in order).
// The files reach libarchive in small slices through callbacks of ours, so that the memory its
// calls take is looked at often: once the calls for one member (its header and its data) took
// more than the ceiling, the call going fails there, as if the archive were damaged, instead of
// filling the machine's memory.
class LibarchiveReader {
public:
    // More than any real archive needs for one member (7-Zip's largest usual dictionary is 64 MiB,
    // its PPMd model 192 MiB), and little enough to leave the machine at ease.
    static constexpr qint64 Ceiling = qint64(448) << 20;

    explicit LibarchiveReader(qint64 ceiling = Ceiling);
    ~LibarchiveReader();
    LibarchiveReader(const LibarchiveReader&) = delete;
    LibarchiveReader& operator=(const LibarchiveReader&) = delete;

    // The handle, to enable formats and set callbacks on before open().
    struct archive* handle() const { return m_archive; }
    // Opens the files; false when one cannot be read or libarchive takes none of its formats.
    bool open(const QStringList& files);
    // The same for names as the file system has them (bytes that need not be UTF-8).
    bool open(const QList<QByteArray>& names);

    // libarchive's calls of reading, each watched: beyond the ceiling they answer ARCHIVE_FATAL.
    int nextHeader(archive_entry** header);
    int dataBlock(const void** block, size_t* size, la_int64_t* offset);
    int skipData();
    la_ssize_t readData(void* buffer, size_t size);
    // True once a call went beyond the ceiling.
    bool overCeiling() const { return m_watch.exceededAsLastSeen(); }

private:
    struct Volume;

    template <class Call>
    auto watched(Call call);

    static int openVolume(struct archive* a, void* volume);
    static la_ssize_t readVolume(struct archive* a, void* volume, const void** block);
    static la_int64_t seekVolume(struct archive* a, void* volume, la_int64_t offset, int whence);
    static int closeVolume(struct archive* a, void* volume);
    static int switchVolume(struct archive* a, void* from, void* to);

    struct archive* m_archive;
    std::vector<std::unique_ptr<Volume>> m_volumes;
    MemoryWatch m_watch;
};

} // namespace arckit
