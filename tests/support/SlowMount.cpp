/*
 * Mounts a folder through the slowfs FUSE daemon so that file-system calls on the mount point are
 * delayed, with helpers to fill a source folder and to count the lookups slowfs logs. The
 * constructor checks that FUSE can be used and, when it cannot or the mount fails, leaves a skip
 * reason instead of failing. unmount detaches the mount and ends the daemon; the destructor also
 * waits for off-thread work to finish.
 */
#include "tests/support/SlowMount.h"

#include "platform/core/MountTable.h"
#include "platform/core/OffThread.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fcntl.h>
#include <unistd.h>

namespace duopane::test {
namespace {

// Why FUSE cannot be used here; empty when it can.
QString fuseMissing(const QString& program)
{
    // Opening the device is enough to learn whether FUSE is usable; the descriptor is closed at
    // once.
    const int fd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return QStringLiteral("/dev/fuse cannot be opened: FUSE is not available here");
    ::close(fd);
    if (QStandardPaths::findExecutable(QStringLiteral("fusermount3")).isEmpty())
        return QStringLiteral("fusermount3 is not installed (Debian package fuse3)");
    if (!QFileInfo(program).isExecutable())
        return QStringLiteral("slowfs was not built (Debian package libfuse3-dev): ") + program;
    return {};
}

} // namespace

SlowMount::SlowMount(const QString& source, const QString& mountPoint, int delayMs, const QString& holdFile,
                     const QString& logFile, int attrMs)
    : m_mountPoint(QDir::cleanPath(mountPoint))
{
    const QString program = buildDir() + QStringLiteral("/bin/slowfs");
    m_skipReason = fuseMissing(program);
    if (!m_skipReason.isEmpty())
        return;
    QDir().mkpath(m_mountPoint);
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // -f keeps the daemon in the foreground, so QProcess's state tells whether it still runs.
    QStringList arguments{source, m_mountPoint, QStringLiteral("--delay-ms=%1").arg(delayMs), QStringLiteral("-f")};
    if (!holdFile.isEmpty())
        arguments << QStringLiteral("--hold=") + holdFile;
    if (!logFile.isEmpty())
        arguments << QStringLiteral("--log=") + logFile;
    if (attrMs > 0)
        arguments << QStringLiteral("--attr-ms=%1").arg(attrMs);
    m_daemon.start(program, arguments);
    // Mounted once the kernel's table says so; the mount point itself is not asked, it is slow.
    m_mounted = m_daemon.waitForStarted()
        && waitUntil([this] { return platform::FileSystemTypeOf(m_mountPoint) == "fuse.slowfs" || m_daemon.state() == QProcess::NotRunning; }, 20000)
        && m_daemon.state() == QProcess::Running;
    if (!m_mounted)
        m_skipReason = QStringLiteral("slowfs could not mount %1 (no right to mount here?)").arg(m_mountPoint);
}

SlowMount::~SlowMount()
{
    unmount();
    // Threads the test left waiting on the mount come back with an error now; the next test
    // starts without them.
    waitUntil([] { return platform::OffThreadRunning() == 0; }, 30000);
}

void SlowMount::unmount()
{
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    // The daemon ends by itself once the kernel lets go of its mount.
    QProcess::execute(QStringLiteral("fusermount3"), {QStringLiteral("-u"), QStringLiteral("-z"), m_mountPoint});
    // A daemon still running after 5 seconds is killed.
    if (!m_daemon.waitForFinished(5000)) {
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }
    m_mounted = false;
}

bool makeShareFolder(const QString& folder, int entries, const std::function<std::pair<QString, QByteArray>(int)>& file)
{
    const QString path = QDir::cleanPath(folder) + u'/';
    if (!QDir().mkpath(path))
        return false;
    for (int i = 0; i < entries; ++i) {
        // Every eighth entry is a folder: i = 7, 15 and 23 make d7, d15 and d23, and file() is not
        // called for those indices.
        if (i % 8 == 7) {
            if (!QDir().mkdir(path + QStringLiteral("d%1").arg(i)))
                return false;
            continue;
        }
        const auto [name, bytes] = file(i);
        if (!writeFile(path + name, bytes))
            return false;
    }
    return true;
}

QMap<QString, int> askedAbout(const QString& logFile, const QString& folder)
{
    QFile file(logFile);
    QMap<QString, int> counts;
    if (!file.open(QIODevice::ReadOnly))
        return counts;
    // Only direct children are counted: with folder share, "getattr /share/a.txt" adds to a.txt,
    // while "getattr /share/d7/x" is skipped.
    const QByteArray prefix = ("getattr /" + folder + u'/').toUtf8();
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(prefix) && !line.mid(prefix.size()).contains('/'))
            ++counts[QString::fromUtf8(line.mid(prefix.size()))];
    return counts;
}

} // namespace duopane::test
