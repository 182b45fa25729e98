/*
 * Feeds libarchive an archive's files through its own open, read, seek, close and switch
 * callbacks, with one Volume per file. Each Volume reads 256 KiB at a time from its descriptor and
 * hands libarchive 16 KiB slices, keeping track of where its buffer lies in the file so that seeks
 * are answered from libarchive's view of the position. Every reading call goes through watched(),
 * which brackets it with the MemoryWatch and turns its result into ARCHIVE_FATAL once the ceiling
 * is passed. readVolume also checks the watch between slices, so a call still going is stopped at
 * its next read. handle() is configured first, then open() registers the callbacks and volumes and
 * opens the reading.
 */
#include "platform/archivers/kit/LibarchiveReader.h"

#include "platform/archivers/kit/UniqueFd.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace arckit {

namespace {

// Read from the disk in big pieces, handed on in small ones: a decoder turns one slice into at
// most a few dozen MiB before it comes back for the next, where the watch is asked.
constexpr size_t ReadSize = 256 * 1024;
constexpr size_t SliceSize = 16 * 1024;

} // namespace

// One file of the set, owned by the reader; libarchive gets a pointer to it as callback data, and
// the static callbacks reach the shared watch through it.
struct LibarchiveReader::Volume {
    QByteArray name;
    MemoryWatch* watch = nullptr;
    UniqueFd fd;
    std::vector<char> buffer;
    qint64 bufferAt = 0;  // where the buffer's first byte lies in the file
    // Bytes the last read put in the buffer; 0 at the end of the file.
    size_t filled = 0;
    // How many of those bytes libarchive has been given.
    size_t handedOut = 0;

    // The file offset of the next byte libarchive gets, not the descriptor's, which is already at
    // the buffer's end: with bufferAt 0, filled 262144 and handedOut 32768, it is 32768.
    qint64 position() const { return bufferAt + qint64(handedOut); }
    // Opens the file on first use by any callback, so open, read or seek may come first; a file
    // already open is kept, and failures are reported to libarchive with errno.
    bool openFile(struct archive* a)
    {
        if (fd.valid())
            return true;
        fd.reset(::open(name.constData(), O_RDONLY | O_CLOEXEC));
        if (!fd.valid()) {
            archive_set_error(a, errno, "Failed to open '%s'", name.constData());
            return false;
        }
        buffer.resize(ReadSize);
        bufferAt = 0;
        filled = handedOut = 0;
        return true;
    }
};

LibarchiveReader::LibarchiveReader(qint64 ceiling) : m_archive(archive_read_new()), m_watch(ceiling) {}

LibarchiveReader::~LibarchiveReader()
{
    archive_read_free(m_archive);
}

template <class Call>
auto LibarchiveReader::watched(Call call)
{
    m_watch.enter();
    const auto status = call();
    m_watch.leave();
    // A call that succeeded still answers ARCHIVE_FATAL when the watch was exceeded, so the caller
    // stops as on a damaged archive.
    return m_watch.exceeded() ? decltype(status)(ARCHIVE_FATAL) : status;
}

bool LibarchiveReader::open(const QStringList& files)
{
    QList<QByteArray> names;
    for (const QString& file : files)
        names.append(QFile::encodeName(file));
    return open(names);
}

bool LibarchiveReader::open(const QList<QByteArray>& names)
{
    archive_read_set_open_callback(m_archive, &LibarchiveReader::openVolume);
    archive_read_set_read_callback(m_archive, &LibarchiveReader::readVolume);
    archive_read_set_seek_callback(m_archive, &LibarchiveReader::seekVolume);
    archive_read_set_close_callback(m_archive, &LibarchiveReader::closeVolume);
    archive_read_set_switch_callback(m_archive, &LibarchiveReader::switchVolume);
    // Volumes are held by unique_ptr so the pointers given to libarchive stay valid while
    // m_volumes grows; libarchive reads them in the order appended.
    for (const QByteArray& name : names) {
        auto volume = std::make_unique<Volume>();
        volume->name = name;
        volume->watch = &m_watch;
        archive_read_append_callback_data(m_archive, volume.get());
        m_volumes.push_back(std::move(volume));
    }
    // An empty list fails without opening anything.
    return !m_volumes.empty() && watched([this] { return archive_read_open1(m_archive); }) == ARCHIVE_OK;
}

int LibarchiveReader::nextHeader(archive_entry** header)
{
    // Each header begins a new member's budget: the watch counts from zero again.
    m_watch.restart();
    return watched([&] { return archive_read_next_header(m_archive, header); });
}

int LibarchiveReader::dataBlock(const void** block, size_t* size, la_int64_t* offset)
{
    return watched([&] { return archive_read_data_block(m_archive, block, size, offset); });
}

int LibarchiveReader::skipData()
{
    return watched([&] { return archive_read_data_skip(m_archive); });
}

la_ssize_t LibarchiveReader::readData(void* buffer, size_t size)
{
    return watched([&] { return archive_read_data(m_archive, buffer, size); });
}

int LibarchiveReader::openVolume(struct archive* a, void* volume)
{
    return static_cast<Volume*>(volume)->openFile(a) ? ARCHIVE_OK : ARCHIVE_FATAL;
}

la_ssize_t LibarchiveReader::readVolume(struct archive* a, void* data, const void** block)
{
    auto* volume = static_cast<Volume*>(data);
    // Checked before every slice, so a decoder taking memory inside one long call is stopped at
    // its next read, not after the call.
    if (volume->watch->exceeded()) {
        archive_set_error(a, ENOMEM, "Damaged archive: reading it would take more memory than any archive needs");
        return ARCHIVE_FATAL;
    }
    if (!volume->openFile(a))
        return ARCHIVE_FATAL;
    // Everything buffered was handed out: read the next 256 KiB, retrying when a signal
    // interrupts. A read of 0 at the end of the file leaves filled at 0, so 0 is returned, which
    // libarchive takes as the end of this volume.
    if (volume->handedOut == volume->filled) {
        ssize_t n;
        do
            n = ::read(volume->fd.get(), volume->buffer.data(), volume->buffer.size());
        while (n < 0 && errno == EINTR);
        if (n < 0) {
            archive_set_error(a, errno, "Error reading '%s'", volume->name.constData());
            return ARCHIVE_FATAL;
        }
        // The new buffer begins where the old one ended: after a full first read, bufferAt goes
        // from 0 to 262144.
        volume->bufferAt += qint64(volume->filled);
        volume->filled = size_t(n);
        volume->handedOut = 0;
    }
    // At most one slice per call: a full 256 KiB buffer is handed out in 16 calls.
    const size_t n = std::min(SliceSize, volume->filled - volume->handedOut);
    *block = volume->buffer.data() + volume->handedOut;
    volume->handedOut += n;
    return la_ssize_t(n);
}

la_int64_t LibarchiveReader::seekVolume(struct archive* a, void* data, la_int64_t offset, int whence)
{
    auto* volume = static_cast<Volume*>(data);
    if (!volume->openFile(a))
        return ARCHIVE_FATAL;
    qint64 target = offset;
    // SEEK_CUR counts from position(), because the descriptor is already past the bytes not yet
    // handed out.
    if (whence == SEEK_CUR) {
        target = volume->position() + offset;
    } else if (whence == SEEK_END) {
        struct stat info {};
        if (::fstat(volume->fd.get(), &info) != 0)
            return ARCHIVE_FATAL;
        target = qint64(info.st_size) + offset;
    }
    if (target < 0 || ::lseek(volume->fd.get(), target, SEEK_SET) < 0) {
        archive_set_error(a, errno, "Error seeking in '%s'", volume->name.constData());
        return ARCHIVE_FATAL;
    }
    // The buffer is dropped so that the next read refills it from the new offset.
    volume->bufferAt = target;
    volume->filled = volume->handedOut = 0;
    return target;
}

int LibarchiveReader::closeVolume(struct archive*, void* data)
{
    auto* volume = static_cast<Volume*>(data);
    // The buffer is released too; openFile sizes it again if the volume is reopened.
    volume->fd.reset();
    volume->buffer = {};
    return ARCHIVE_OK;
}

int LibarchiveReader::switchVolume(struct archive* a, void* from, void* to)
{
    // Either side may be null at the start or the end of the set.
    if (from)
        closeVolume(a, from);
    return to ? openVolume(a, to) : ARCHIVE_OK;
}

} // namespace arckit
