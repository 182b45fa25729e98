// The mount table: which mounts are volumes, and which of them are network volumes.
#include "platform/shell/VolumeTable.h"
#include "tests/shell/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace platform;
using namespace duopane::test;

namespace {

TEST(VolumeTable, NetworkMountsAreListedWithoutLookingAtTheirFolders)
{
    // None of these mount points exists: a network one is taken for a folder unseen (a look at a
    // mount whose server is gone would hang), a local one that is not a folder is no volume.
    QTemporaryDir dir;
    const QByteArray gone = bytesOf(dir.path()) + "/gone";
    const struct {
        const char* type;
        const char* device;
        bool listed;
    } mounts[] = {
        {"nfs4", "server:/export", true},
        {"cifs", "//server/share", true},
        {"fuse.sshfs", "user@host:", true},
        {"ext4", "/dev/sdz1", false},
    };
    QByteArray text = "20 1 8:1 / / rw - ext4 /dev/sda1 rw\n";
    int id = 30;
    for (const auto& mount : mounts)
        text += QByteArray::number(id++) + " 20 0:50 / " + gone + '/' + mount.type + " rw - " + mount.type + ' '
                + mount.device + " rw\n";
    const QList<Volume> all = VolumeTable::parse(text);
    const QList<Volume> network = VolumeTable::networkVolumes(all);
    for (const auto& mount : mounts) {
        const QByteArray point = gone + '/' + mount.type;
        const bool listed = std::any_of(all.begin(), all.end(), [&](const Volume& v) { return v.mountPoint == point; });
        const bool asNetwork = std::any_of(network.begin(), network.end(), [&](const Volume& v) {
            return v.mountPoint == point && v.device == mount.device;
        });
        EXPECT_EQ(listed, mount.listed) << mount.type;
        EXPECT_EQ(asNetwork, mount.listed) << mount.type;
    }
    EXPECT_EQ(VolumeTable::localVolumes(all).size(), 1);
}

} // namespace
