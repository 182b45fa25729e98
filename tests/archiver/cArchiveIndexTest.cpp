// The browser's index of a listing: keys, the folder tree and the files of each folder, read
// from real archives through the ZIP driver.
#include "archiver/engine/cArchiveIndex.h"
#include "archiver/engine/cUnZip.h"

#include "tests/archiver/ArchiveFixture.h"

#include <QDir>

using namespace duopane::test;

namespace {

struct KeyCase {
    const char* filePath;
    const char* pathKey;
    const char* parentKey;
};

const KeyCase keyCases[] = {
    {"\\", "\\", "\\"},
    {"", "\\", "\\"},
    {"docs\\", "\\docs\\", "\\"},
    {"\\docs\\img\\", "\\docs\\img\\", "\\docs\\"},
    {"docs/img/", "\\docs\\img\\", "\\docs\\"},
    {"docs\\\\img\\", "\\docs\\img\\", "\\docs\\"},
    {"..\\", "\\..\\", "\\"},
};

// The text of every folder below a folder, depth first, as "key text".
QStringList treeOf(const cArchiveIndex& index, int folder = 0)
{
    QStringList out {index.folder(folder).key + u' ' + index.folder(folder).text};
    for (int child : index.folder(folder).children)
        out << treeOf(index, child);
    return out;
}

QStringList filesOf(const cArchiveIndex& index, const QString& key)
{
    QStringList out;
    for (int m : index.folder(index.folderOf(key)).files)
        out << index.member(m).pathKey + index.member(m).name;
    return out;
}

class ArchiveIndexTest : public ArchiveFixture {};

} // namespace

TEST(ArchiveIndexKeys, PathAndParentKeys)
{
    for (const KeyCase& c : keyCases) {
        EXPECT_EQ(cArchiveIndex::PathKey(QString::fromUtf8(c.filePath)), QString::fromUtf8(c.pathKey)) << c.filePath;
        EXPECT_EQ(cArchiveIndex::ParentKey(QString::fromUtf8(c.pathKey)), QString::fromUtf8(c.parentKey)) << c.pathKey;
    }
}

TEST_F(ArchiveIndexTest, FoldersFromFilesAndFolderEntries)
{
    writeFile(QStringLiteral("src/a.txt"), "a");
    writeFile(QStringLiteral("src/docs/b.txt"), "b");
    writeFile(QStringLiteral("src/docs/img/c.png"), "c");
    writeFile(QStringLiteral("src/lone/deep/d.txt"), "d");
    // "lone/" stored on its own, after a member below it; "empty/" holds nothing else.
    ASSERT_EQ(run(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-D"), QStringLiteral("../x.zip"),
        QStringLiteral("a.txt"), QStringLiteral("docs/b.txt"), QStringLiteral("docs/img/c.png"),
        QStringLiteral("lone/deep/d.txt")}, path(QStringLiteral("src"))), 0);
    QDir().mkpath(path(QStringLiteral("src/empty")));
    ASSERT_EQ(run(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("../x.zip"), QStringLiteral("lone/"),
        QStringLiteral("empty/")}, path(QStringLiteral("src"))), 0);
    cUnZip zip;
    zip.SetArcFile(path(QStringLiteral("x.zip")));
    cArchiveIndex index;
    index.build(zip, QStringLiteral("x.zip"));
    EXPECT_EQ(index.memberCount(), 6);
    EXPECT_EQ(treeOf(index), (QStringList {"\\ x.zip", "\\docs\\ docs", "\\docs\\img\\ img", "\\lone\\ lone",
                                  "\\lone\\deep\\ deep", "\\empty\\ empty"}));
    EXPECT_EQ(filesOf(index, QStringLiteral("\\")), QStringList {"\\a.txt"});
    EXPECT_EQ(filesOf(index, QStringLiteral("\\docs\\")), QStringList {"\\docs\\b.txt"});
    EXPECT_EQ(filesOf(index, QStringLiteral("\\lone\\")), QStringList {});
    EXPECT_EQ(filesOf(index, QStringLiteral("\\empty\\")), QStringList {});
    // A folder entry is listed by its parent's key and has no name.
    for (int m = 0; m < index.memberCount(); ++m) {
        if (index.member(m).name.isEmpty())
            EXPECT_EQ(index.member(m).folderKey, cArchiveIndex::ParentKey(index.member(m).pathKey));
        else
            EXPECT_EQ(index.member(m).folderKey, index.member(m).pathKey);
    }
    EXPECT_EQ(index.folderOf(QStringLiteral("\\nothing\\")), -1);
}
