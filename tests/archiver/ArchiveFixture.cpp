/*
 * Gives each archive test its own numbered work folder under the test root, and removes it, along
 * with any tmpfs mounted there, in TearDown. Helpers write files with even-second modification
 * times, run external tools in that folder with a time limit, read files back, and compute CRC-32
 * sums. Other helpers build a sample tree with fixed times and a large gzip tar with many members.
 * Two free functions list what lies below a folder: one with raw byte names, one with Qt's file
 * names.
 */
#include "tests/archiver/ArchiveFixture.h"

#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <dirent.h>
#include <sys/mount.h>
#include <unistd.h>

namespace duopane::test {

void ArchiveFixture::SetUp()
{
    // The counter is shared by every test in the process, so each SetUp gets a fresh work1, work2
    // and so on.
    static int serial = 0;
    m_root = testRoot() + QStringLiteral("/work%1").arg(++serial);
    QDir().mkpath(m_root);
}

void ArchiveFixture::TearDown()
{
    // Mounts are detached lazily before rm runs, so a busy mount cannot block the unmount and rm
    // removes only the emptied mount point.
    for (const QString& mount : m_mounts)
        ::umount2(QFile::encodeName(mount).constData(), MNT_DETACH);
    // Qt cannot remove names that are not text (extracted legacy names): the folder goes byte-wise.
    QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), m_root});
}

void ArchiveFixture::writeFile(const QString& relative, const QByteArray& data, const QDateTime& when)
{
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile file(full);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(full);
    file.write(data);
    file.close();
    // DOS times hold even seconds only; an odd "now" could round into the next minute and make
    // listings disagree with the tools' own, so fresh files get an even second too.
    QDateTime stamp = when;
    // Without a given time, the current one is rounded down to an even second with no
    // milliseconds. For example, 14:05:07.250 becomes 14:05:06.000.
    if (!stamp.isValid()) {
        stamp = QDateTime::currentDateTime();
        stamp = stamp.addSecs(-(stamp.time().second() % 2)).addMSecs(-stamp.time().msec());
    }
    // The stamp is set only after writing and closing, so no later write moves it again.
    // setFileTime needs the file open.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.setFileTime(stamp, QFileDevice::FileModificationTime);
}

QByteArray ArchiveFixture::readFile(const QString& relative) const
{
    QFile file(path(relative));
    // An unreadable file yields a marker text, so comparisons fail with a readable value.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool ArchiveFixture::exists(const QString& relative) const
{
    // isSymLink also counts a link whose target is gone, which exists() alone reports as absent.
    return QFileInfo(path(relative)).exists() || QFileInfo(path(relative)).isSymLink();
}

int ArchiveFixture::run(const QString& program, const QStringList& arguments, const QString& folder,
    QByteArray* output)
{
    QProcess process;
    // An empty folder means the work folder. stderr is merged into the captured text.
    process.setWorkingDirectory(folder.isEmpty() ? m_root : folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A failure to start, or no end within 120 seconds, counts as -1.
    if (!process.waitForStarted() || !process.waitForFinished(120000))
        return -1;
    const QByteArray text = process.readAll();
    if (output)
        *output = text;
    if (process.exitStatus() != QProcess::NormalExit)
        return -1;
    // A nonzero exit is reported only when the caller did not ask for output; callers that capture
    // output judge the code themselves. A crash returns -1 without a report.
    if (process.exitCode() != 0 && !output)
        ADD_FAILURE() << qPrintable(program) << " " << qPrintable(arguments.join(' ')) << ":\n" << text.constData();
    return process.exitCode();
}

bool ArchiveFixture::have(const QString& program) const
{
    // Looks the program up on PATH.
    return !QStandardPaths::findExecutable(program).isEmpty();
}

QStringList ArchiveFixture::zipMembers(const QString& archive)
{
    QByteArray out;
    // unzip -Z1 prints one bare member name per line; the names are sorted so comparisons ignore
    // archive order.
    EXPECT_EQ(run(QStringLiteral("unzip"), {QStringLiteral("-Z1"), path(archive)}, {}, &out), 0);
    QStringList names = QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    names.sort();
    return names;
}

bool ArchiveFixture::mountTmpfs(const QString& relative, const QString& size, QString* reason)
{
    const QString full = path(relative);
    QDir().mkpath(full);
    const QByteArray options = "size=" + size.toLatin1();
    // Mounting needs privileges. On refusal the reason is written through reason, which must not
    // be null.
    if (::mount("none", QFile::encodeName(full).constData(), "tmpfs", 0, options.constData()) != 0) {
        *reason = QStringLiteral("mounting a tmpfs was refused: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    // Remembered so TearDown unmounts it.
    m_mounts << full;
    return true;
}

quint32 ArchiveFixture::crc32(const QByteArray& data)
{
    // Bitwise CRC-32: the register starts at all ones and is inverted at the end.
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void ArchiveFixture::makeSampleTree(const QString& relative)
{
    // The fixed time has an even second, so DOS-time archives store it exactly.
    const QDateTime when(QDate(2004, 3, 7), QTime(14, 5, 6));
    writeFile(relative + QStringLiteral("/readme.txt"), QByteArray("read me first\n").repeated(40), when);
    writeFile(relative + QStringLiteral("/docs/a.txt"), QByteArray("alpha beta gamma\n").repeated(100), when);
    writeFile(relative + QStringLiteral("/docs/img/a.png"), QByteArray("\x89PNG not really", 15), when);
    writeFile(relative + QStringLiteral("/empty.dat"), QByteArray(), when);
}

QString ArchiveFixture::makeLongArchive()
{
    // The script makes a sparse 256 MB file, listed first, then longArchiveFiles empty files
    // f00001.txt onward, and packs them with gzip -1. The archive thus holds longArchiveFiles + 1
    // members, and every small entry follows the big file's data in the stream.
    const QString script = QStringLiteral("set -e; mkdir -p big; cd big; truncate -s 256M a-big.bin; "
                                          "{ echo a-big.bin; seq -f 'f%05g.txt' 1 ")
        + QString::number(longArchiveFiles)
        + QStringLiteral("; } > ../names; xargs touch < ../names; tar -cf - -T ../names | gzip -1 > ../big.tgz");
    EXPECT_EQ(run(QStringLiteral("sh"), {QStringLiteral("-c"), script}), 0);
    // The big source file is removed once packed; only big.tgz is kept.
    QFile::remove(path(QStringLiteral("big/a-big.bin")));
    return path(QStringLiteral("big.tgz"));
}

QList<QByteArray> pathsBelow(const QByteArray& folder, const QByteArray& prefix)
{
    QList<QByteArray> out;
    DIR* dir = ::opendir(folder.constData());
    // Byte names keep names that are not valid text. A folder that cannot be opened yields an
    // empty list.
    while (dirent* e = dir ? ::readdir(dir) : nullptr) {
        const QByteArray name(e->d_name);
        if (name == "." || name == "..")
            continue;
        out << prefix + name;
        // Recurses into folders with a slash-joined prefix. The final sort orders the combined
        // list.
        if (e->d_type == DT_DIR)
            out += pathsBelow(folder + '/' + name, prefix + name + '/');
    }
    if (dir)
        ::closedir(dir);
    std::sort(out.begin(), out.end());
    return out;
}

QStringList filesBelow(const QString& folder)
{
    QStringList files;
    // Hidden and system entries are included; only files are listed, relative to folder and
    // sorted.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace duopane::test
