#include "folderbrowser/cDriveList.h"

#include "common/mmFile.h"
#include "platform/core/FileName.h"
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

QString cDriveList::FolderToEnter(const QString& root)
{
    // Linux keeps one current folder for the process, not one per drive: it is the drive's own only
    // when the drive holds it.
    const QString current = mmFile::CurrentFolderOf(root);
    const platform::Volume volume = platform::VolumeTable::volumeOf(platform::VolumeTable::read(), platform::EncodeFileName(current));
    return platform::EncodeFileName(mmFile::StripTrailingSeparator(root)) == volume.mountPoint ? current : root;
}
