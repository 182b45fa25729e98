#include "folderbrowser/cDriveList.h"

#include <QHash>

#include "common/mmFile.h"
#include "platform/core/FileName.h"
#include "platform/core/MountTable.h"
#include "platform/shell/VolumeTable.h"

namespace {

struct Drives {
    QStringList roots;
    int cdRoms = 0;
};

Drives& drives()
{
    static Drives shared;
    return shared;
}

} // namespace

QStringList cDriveList::Roots()
{
    return drives().roots;
}

int cDriveList::CdRomCount()
{
    return drives().cdRoms;
}

void cDriveList::Add(const QString& root, bool cdRom)
{
    drives().roots.append(root);
    if (cdRom)
        ++drives().cdRoms;
}

void cDriveList::Clear()
{
    drives() = Drives();
}

namespace {

// The folder last shown on each drive (by its root), as the panels report it.
QHash<QString, QString>& visited()
{
    static QHash<QString, QString> folders;
    return folders;
}

} // namespace

void cDriveList::Visited(const QString& folder)
{
    visited().insert(mmFile::DriveRootOf(folder), folder);
}

QString cDriveList::FolderToEnter(const QString& root)
{
    const QString last = visited().value(root);
    if (!last.isEmpty() && (platform::MayHang(last) || mmFile::IsFolder(last)))
        return last;
    // Linux keeps one current folder for the process, not one per drive: it is the drive's own only
    // when the drive holds it.
    const QString current = mmFile::CurrentFolderOf(root);
    const platform::Volume volume = platform::VolumeTable::volumeOf(platform::VolumeTable::read(), platform::EncodeFileName(current));
    return platform::EncodeFileName(mmFile::StripTrailingSeparator(root)) == volume.mountPoint ? current : root;
}
