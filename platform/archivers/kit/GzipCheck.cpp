/*
 * Reads the whole file through zlib's gzip reader, which checks each member's CRC and length as it
 * reads, and judges the file by how that reading ended.
 */
#include "platform/archivers/kit/GzipCheck.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>

#include <zlib.h>

namespace arckit {

bool gzipStreamIntact(const QString& path, const std::function<bool()>& keepGoing)
{
    gzFile file = gzopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        return false;
    gzbuffer(file, 128 * 1024);
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    int n;
    // Asked now and then only: a small archive's check says nothing at all.
    QElapsedTimer sinceAsked;
    sinceAsked.start();
    // gzread answers 0 at a clean end and -1 on an error, which gzerror then names; either one
    // ends the loop.
    while ((n = gzread(file, buffer.data(), unsigned(buffer.size()))) > 0) {
        if (keepGoing && sinceAsked.hasExpired(100)) {
            if (!keepGoing()) {
                gzclose(file);
                return false;
            }
            sinceAsked.restart();
        }
    }
    int error = Z_OK;
    gzerror(file, &error);
    gzclose(file);
    return n == 0 && error == Z_OK;
}

} // namespace arckit
