/*
 * Builds and changes file trees for the comparator tests below Qt's file classes, through encoded
 * names and system calls, so names that are not UTF-8 and exact times are handled byte for byte.
 * makeTree empties the root, then writes each file and stamps its time after writing, because
 * writing would move the time. denyReading gives up the process's permission-overriding
 * capabilities before clearing a folder's mode bits, so the lock also holds for a test run as
 * root. allowReading restores mode 0755.
 */
#include "tests/compare/CompareTrees.h"

#include "platform/core/FileName.h"
#include "tests/common/TestFiles.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace duopane::test {

void makeTree(const QString& root, const QList<TreeFile>& files)
{
    QDir(root).removeRecursively();
    QDir().mkpath(root);
    for (const TreeFile& file : files) {
        writeBytes(root + file.path, file.content);
        setModified(root + file.path, file.modified, file.nanoseconds);
    }
}

void setModified(const QString& path, qint64 seconds, long nanoseconds)
{
    // The access time and the modification time are both set to the same second and nanosecond.
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, platform::EncodeFileName(path).constData(), times, 0), 0) << path.toStdString();
}

QByteArray fileContent(const QString& path)
{
    // By the name's own bytes: Qt's files cannot open a name that is not UTF-8.
    QFile file;
    const int fd = ::open(platform::EncodeFileName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return QByteArray("<missing>");
    return file.readAll();
}

void denyReading(const QString& folder)
{
    if (::geteuid() == 0) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct caps[2] = {};
        ASSERT_EQ(::syscall(SYS_capget, &header, caps), 0);
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
            caps[cap / 32].effective &= ~(1u << (cap % 32));
        ASSERT_EQ(::syscall(SYS_capset, &header, caps), 0);
    }
    ASSERT_EQ(::chmod(platform::EncodeFileName(folder).constData(), 0), 0);
}

void allowReading(const QString& folder)
{
    ::chmod(platform::EncodeFileName(folder).constData(), 0755);
}

} // namespace duopane::test
