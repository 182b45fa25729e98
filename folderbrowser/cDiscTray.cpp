#include "folderbrowser/cDiscTray.h"

#include "common/mmFile.h"
#include "platform/core/FileName.h"
#include "platform/shell/VolumeTable.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// The device of the optical drive mounted at root; empty for anything else, so a tray request never
// reaches a disk that would take an eject as "detach".
QByteArray opticalDeviceAt(const QString& root)
{
    const QByteArray mountPoint = platform::EncodeFileName(mmFile::StripTrailingSeparator(root));
    for (const platform::Volume& v : platform::VolumeTable::read())
        if (v.optical && v.mountPoint == mountPoint)
            return v.device;
    return {};
}

bool sendToDrive(const QString& root, unsigned long request)
{
    const QByteArray device = opticalDeviceAt(root);
    if (device.isEmpty())
        return false;
    // Non-blocking: an empty drive must still answer.
    const int fd = ::open(device.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool done = ::ioctl(fd, request, 0) == 0;
    ::close(fd);
    return done;
}

} // namespace

bool cDiscTray::OpenTray(const QString& root)
{
    return sendToDrive(root, CDROMEJECT);
}

bool cDiscTray::CloseTray(const QString& root)
{
    return sendToDrive(root, CDROMCLOSETRAY);
}
