#pragma once

#include "platform/archivers/kit/ArcFormat.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

// A private folder on a tmpfs holding the archive and, below it, the extraction target, which is
// emptied after every run so each input starts from the same place.
class FuzzExtractFolder {
public:
    FuzzExtractFolder()
    {
        char pattern[] = "/dev/shm/duopane-fuzz-XXXXXX";
        m_root = mkdtemp(pattern);
    }
    QByteArray archive() const { return m_root + "/archive"; }
    QByteArray target() const { return m_root + "/out"; }

    // Writes the input as the archive.
    void write(const std::uint8_t* data, std::size_t size) const
    {
        FILE* file = std::fopen(archive().constData(), "wb");
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    // Removes whatever the run left below the target, links included, never following one.
    void empty() const
    {
        nftw(target().constData(), [](const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); },
            16, FTW_DEPTH | FTW_PHYS);
    }

private:
    QByteArray m_root;
};

// Runs a format's extraction command on the fuzzer's bytes; $A is the archive, $T the target.
inline void fuzzExtraction(arckit::ArcFormat& format, const char* command, const std::uint8_t* data, std::size_t size)
{
    static const FuzzExtractFolder folder;
    folder.write(data, size);
    const QByteArray line = QByteArray(command).replace("$A", folder.archive()).replace("$T", folder.target() + '/');
    static char text[4096];
    arckit::ArcOutput output(text, sizeof text);
    format.run(line, output);
    output.finish();
    folder.empty();
}
