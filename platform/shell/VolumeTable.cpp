/*
 * Turns the kernel's mount table into a list of Volume records. Pseudo file systems, system places
 * and mounts that are not folders are left out. A later mount on a point replaces an earlier one.
 * Each volume is marked as optical or removable and given its disk label. read caches the parsed
 * list and reparses only when the table text changes, unless an environment variable names another
 * source file; that file is read fresh on every call. localVolumes and networkVolumes split a list
 * by its network flag, and volumeOf finds the volume that holds a path.
 */
#include "platform/shell/VolumeTable.h"

#include "platform/core/FileName.h"
#include "platform/core/MountTable.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSet>

#include <sys/stat.h>

#include <algorithm>

namespace platform {
namespace {

// An exact match on the file-system type. The set is built once, on first use.
bool isPseudoType(const QByteArray& type)
{
    static const QSet<QByteArray> pseudo = {
        "proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2", "securityfs", "pstore", "bpf",
        "debugfs", "tracefs", "mqueue", "hugetlbfs", "fusectl", "configfs", "autofs", "binfmt_misc",
        "rpc_pipefs", "nsfs", "efivarfs", "ramfs", "squashfs", "fuse.portal", "fuse.gvfsd-fuse",
    };
    return pseudo.contains(type);
}

// /run/media/ is tested first, because "/run" would otherwise hide removable media. A match must
// be a whole path part: "/devices" is not caught by "/dev", but "/run/user/1000" is caught by
// "/run".
bool isSystemPlace(const QByteArray& mountPoint)
{
    static const QByteArrayList hidden = {"/proc", "/sys", "/dev", "/run", "/snap", "/var/lib/docker", "/boot/efi"};
    if (mountPoint.startsWith("/run/media/"))
        return false;
    for (const QByteArray& place : hidden)
        if (mountPoint == place || mountPoint.startsWith(place + '/'))
            return true;
    return false;
}

// stat follows links, so a link to a folder counts as a folder.
bool isFolder(const QByteArray& path)
{
    struct stat st;
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Compares each link's target in /dev/disk/by-label with the device path. Only the "\x20" escape
// is turned back into a space. Gives empty when no link matches.
QString labelOf(const QByteArray& device)
{
    const QDir byLabel(QStringLiteral("/dev/disk/by-label"));
    const QString target = DecodeFileName(device);
    for (const QFileInfo& link : byLabel.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        if (link.symLinkTarget() == target)
            return link.fileName().replace(QLatin1String("\\x20"), QLatin1String(" "));
    return {};
}

// Strips the partition number: "/dev/sdb1" reads /sys/block/sdb/removable, and "/dev/nvme0n1p2"
// becomes "nvme0n1p" and then "nvme0n1". A file that cannot be read counts as not removable.
bool isRemovableDevice(const QByteArray& device)
{
    if (!device.startsWith("/dev/"))
        return false;
    QByteArray name = device.mid(5);
    while (!name.isEmpty() && std::isdigit(static_cast<unsigned char>(name.back())))
        name.chop(1);
    if (name.endsWith('p') && name.startsWith("nvme"))
        name.chop(1);
    QFile flag(QStringLiteral("/sys/block/%1/removable").arg(QString::fromLatin1(name)));
    return flag.open(QIODevice::ReadOnly) && flag.readAll().trimmed() == "1";
}

} // namespace

QString VolumeTable::sourceFile()
{
    const QString overridden = qEnvironmentVariable("DUOPANE_MOUNTINFO");
    return overridden.isEmpty() ? QStringLiteral("/proc/self/mountinfo") : overridden;
}

// The cache compares the whole table text. An empty cached list is parsed again on every call. A
// copy is returned while the lock is held.
QList<Volume> VolumeTable::read()
{
    if (!qEnvironmentVariableIsEmpty("DUOPANE_MOUNTINFO")) {
        QFile file(sourceFile());
        return file.open(QIODevice::ReadOnly) ? parse(file.readAll()) : QList<Volume>();
    }
    // Namespace lookups ask for the table all the time; parsing it stats every mount point and reads
    // the disk labels, so the volumes are parsed again only when the kernel reports a change.
    static QMutex lock;
    static QByteArray parsedText;
    static QList<Volume> volumes;
    const QByteArray text = MountInfoText();
    QMutexLocker hold(&lock);
    if (text != parsedText || volumes.isEmpty()) {
        volumes = parse(text);
        parsedText = text;
    }
    return volumes;
}

// A line needs the six fixed fields before the "-" separator and two fields after it: field 4 is
// the mount point, and the file-system type and source follow the "-". For every kept line, its
// mount point is added to seen before it is appended, so removeIf finds the earlier entry on that
// point.
QList<Volume> VolumeTable::parse(const QByteArray& text)
{
    QList<Volume> result;
    QSet<QByteArray> seen;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const int dash = int(fields.indexOf("-"));
        if (fields.size() < 5 || dash < 6 || dash + 2 >= fields.size())
            continue;
        Volume v;
        v.mountPoint = UnescapeMountField(fields[4]);
        v.fsType = fields[dash + 1];
        v.device = UnescapeMountField(fields[dash + 2]);
        if (isPseudoType(v.fsType) || (v.mountPoint != "/" && isSystemPlace(v.mountPoint)))
            continue;
        // A network or FUSE mount point is a folder; a stat of one whose server is gone would hang.
        v.network = IsNetworkFileSystem(v.fsType);
        // Types that may hang are not stat-ed at all, so their mount points are kept unchecked.
        if (!MayHangFileSystem(v.fsType) && !isFolder(v.mountPoint))
            continue;   // a file bound over another, as containers do with /etc/hosts
        // A later mount on the same point hides the earlier one.
        if (seen.contains(v.mountPoint))
            result.removeIf([&](const Volume& o) { return o.mountPoint == v.mountPoint; });
        seen.insert(v.mountPoint);
        v.optical = v.device.startsWith("/dev/sr") || v.fsType == "iso9660" || v.fsType == "udf";
        v.removable = v.optical || isRemovableDevice(v.device);
        v.label = v.device.startsWith("/dev/") ? labelOf(v.device) : QString();
        result.append(v);
    }
    // Root sorts first, and the rest sort by mount-point bytes. A stable sort keeps the table
    // order for ties.
    std::stable_sort(result.begin(), result.end(), [](const Volume& a, const Volume& b) {
        if ((a.mountPoint == "/") != (b.mountPoint == "/"))
            return a.mountPoint == "/";
        return a.mountPoint < b.mountPoint;
    });
    return result;
}

QList<Volume> VolumeTable::localVolumes(const QList<Volume>& all)
{
    QList<Volume> result;
    for (const Volume& v : all)
        if (!v.network)
            result.append(v);
    return result;
}

QList<Volume> VolumeTable::networkVolumes(const QList<Volume>& all)
{
    QList<Volume> result;
    for (const Volume& v : all)
        if (v.network)
            result.append(v);
    return result;
}

// Starts from a bare "/" volume. The longest mount point that holds the path wins, and >= lets a
// later equal-length entry replace an earlier one. For /media/usb/a, "/media/usb" beats "/".
// "/media/usbx/a" is not held by /media/usb, because of the '/' suffix.
Volume VolumeTable::volumeOf(const QList<Volume>& all, const QByteArray& absolutePath)
{
    Volume best;
    best.mountPoint = "/";
    for (const Volume& v : all) {
        const bool holds = v.mountPoint == "/" || absolutePath == v.mountPoint
            || absolutePath.startsWith(v.mountPoint + '/');
        if (holds && v.mountPoint.size() >= best.mountPoint.size())
            best = v;
    }
    return best;
}

} // namespace platform
