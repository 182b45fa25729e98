#include "platform/archivers/kit/GzipCheck.h"

#include <QByteArray>
#include <QFile>

#include <zlib.h>

namespace arckit {

bool gzipStreamIntact(const QString& path)
{
    gzFile file = gzopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        return false;
    gzbuffer(file, 128 * 1024);
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    int n;
    while ((n = gzread(file, buffer.data(), unsigned(buffer.size()))) > 0) {
    }
    int error = Z_OK;
    gzerror(file, &error);
    gzclose(file);
    return n == 0 && error == Z_OK;
}

} // namespace arckit
