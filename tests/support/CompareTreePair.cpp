/*
 * Builds two trees of empty files whose names and modification times differ in a fixed pattern,
 * and counts what comparing them should find. Make and ExpectedFor both sort index i by i % 4, so
 * changing the pattern in one means changing it in the other.
 */
#include "tests/support/CompareTreePair.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace duopane::test {
namespace {

// Every file gets this modification time; only the left copy of kind 2 gets 100 seconds more.
constexpr qint64 Base = 1600000000;

bool makeFile(const QByteArray& folder, const char* name, qint64 stamp)
{
    const QByteArray path = folder + '/' + name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const struct timespec times[2] = {{stamp, 0}, {stamp, 0}};
    const bool stamped = ::futimens(fd, times) == 0;
    // The descriptor is closed even when stamping failed, so it is not kept open; either failure
    // gives false.
    return ::close(fd) == 0 && stamped;
}

} // namespace

bool CompareTreePair::Make(const QString& left, const QString& right, int count)
{
    for (const QString& root : {left, right})
        QDir(root).removeRecursively();
    const QByteArray roots[2] = {QFile::encodeName(left), QFile::encodeName(right)};
    QByteArray folders[2];
    char name[32];
    for (int i = 0; i < count; ++i) {
        if (i % 1000 == 0) {
            // A new folder starts every thousand files, the same on both sides: i = 23456 gives
            // /d02/e3.
            const QByteArray rel = QByteArray("/d") + QByteArray::number(i / 10000).rightJustified(2, '0') + "/e"
                + QByteArray::number((i / 1000) % 10);
            for (int side : {0, 1}) {
                folders[side] = roots[side] + rel;
                if (!QDir().mkpath(QFile::decodeName(folders[side])))
                    return false;
            }
        }
        const int kind = i % 4;
        for (int side : {0, 1}) {
            // Kind 3 names differ by side, e.g. L000003.dat on the left and R000003.dat on the
            // right, so each is missing from the other tree.
            if (kind == 3)
                std::snprintf(name, sizeof name, "%c%06d.dat", side == 0 ? 'L' : 'R', i);
            else
                std::snprintf(name, sizeof name, "f%06d.dat", i);
            const qint64 stamp = Base + (kind == 2 && side == 0 ? 100 : 0);
            if (!makeFile(folders[side], name, stamp))
                return false;
        }
    }
    return true;
}

CompareTreePair::Expected CompareTreePair::ExpectedFor(int count)
{
    Expected expected;
    for (int i = 0; i < count; ++i) {
        const int kind = i % 4;
        if (kind == 3)
            ++expected.missingEachWay;
        else if (kind == 2)
            ++expected.newerOnLeft;
        else
            ++expected.identical;
    }
    return expected;
}

} // namespace duopane::test
