#pragma once

#include <QByteArray>
#include <QFile>

namespace duopane::test {

// A memory figure of this process from /proc/self/status ("VmRSS:", "VmHWM:"), in KiB; 0 when
// it cannot be read.
inline long processStatusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').first().toLong();
    return 0;
}

} // namespace duopane::test
