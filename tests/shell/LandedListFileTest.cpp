// A list file handed to the desktop lands in a folder: the one rule for the archive browser and
// the FTP window that says whether a shell event's item is that landing and where it landed.
#include "platform/core/FileName.h"
#include "platform/shell/LandedListFile.h"
#include "platform/shell/Trash.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::ItemIdList;
using platform::LandedListFile;

namespace {

// Creates the parent folders first, so that the cases below can land in folders that do not exist
// yet. It returns true only when the file opens and every byte is written; a short write counts as
// a failure.
bool write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The single-item list that names the list file by its temporary name. Every case but "no item"
// passes it, so the outcome turns on where the copy landed and what it holds.
const ItemIdList kItem = ItemIdList::fromItem(platform::ItemKind::Entry, "DPX_abc.tmp");

} // namespace

TEST(LandedListFile, OnlyAWholeCopyOrMoveOutsideTheTemporaryFolderAndTheTrashIsTakenBack)
{
    QTemporaryDir root;
    const QString temp = root.path() + "/tmp/";
    const QString list = temp + "DPX_abc.tmp";
    const QByteArray content = "/pub/docs/\r\nold.txt?1\r\n\r\n";
    ASSERT_TRUE(write(list, content));
    // The home trash's files folder is decoded from its bytes, so the home trash case lands where
    // trashed files are actually kept.
    const QString homeTrash = platform::DecodeFileName(platform::Trash::homeTrash()) + "/files/";
    const struct {
        const char* name;
        QString landed;
        QByteArray bytes;
        ItemIdList item;
        bool taken;
    } cases[] = {
        {"a whole copy in a folder", root.path() + "/target/DPX_abc.tmp", content, kItem, true},
        {"the name in other case", root.path() + "/upper/dpx_ABC.TMP", content, kItem, true},
        {"a copy still being written", root.path() + "/half/DPX_abc.tmp", content.left(8), kItem, false},
        {"another file of that name", root.path() + "/other/DPX_abc.tmp", "something else", kItem, false},
        {"the temporary folder itself", temp + "sub/DPX_abc.tmp", content, kItem, false},
        {"the home trash", homeTrash + "DPX_abc.tmp", content, kItem, false},
        {"a volume's trash", root.path() + "/.Trash-0/files/DPX_abc.tmp", content, kItem, false},
        {"another name", root.path() + "/named/other.tmp", content, kItem, false},
        {"no item", root.path() + "/null/DPX_abc.tmp", content, ItemIdList(), false},
    };
    // Each case writes its landed copy and asks TakeBack about it. Only a whole, byte-equal copy
    // under the same name (in any letter case), outside the temporary folder and both kinds of
    // trash, and with an item, is taken.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(write(c.landed, c.bytes));
        // The landed path is passed with a trailing slash, and the taken cases still expect the
        // folder to come back as the copy's absolute parent.
        const std::optional<QString> folder = LandedListFile::TakeBack(list, temp, c.item, c.landed + "/");
        EXPECT_EQ(folder.has_value(), c.taken);
        if (c.taken) {
            EXPECT_EQ(*folder, QFileInfo(c.landed).absolutePath());
        }
        EXPECT_EQ(QFile::exists(c.landed), !c.taken) << "a landed copy is taken back, anything else stays";
        EXPECT_EQ(QFile(list).size(), content.size()) << "the list file itself stays";
        // Removes whatever the case left, so the next case starts without it.
        QFile::remove(c.landed);
    }
    // An empty list path never yields a folder, even for a landing that would otherwise be taken.
    EXPECT_FALSE(LandedListFile::TakeBack(QString(), temp, kItem, root.path() + "/target/DPX_abc.tmp"));

    // Moved rather than copied: the list file is gone from the temporary folder and comes back.
    const QString moved = root.path() + "/moved/DPX_abc.tmp";
    QDir().mkpath(root.path() + "/moved");
    // After the rename the list file no longer exists in the temporary folder. TakeBack is
    // expected to put it back with its full content and remove the moved one.
    ASSERT_TRUE(QFile::rename(list, moved));
    EXPECT_EQ(LandedListFile::TakeBack(list, temp, kItem, moved), std::optional<QString>(root.path() + "/moved"));
    EXPECT_FALSE(QFile::exists(moved));
    EXPECT_EQ(QFile(list).size(), content.size());
}
