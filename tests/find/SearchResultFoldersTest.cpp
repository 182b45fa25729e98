// Search results as a folder of the namespace: how its items are named, what they are, how a
// list is found again by its parsing name, and what leaves a list.
#include "platform/core/FileName.h"
#include "platform/shell/SearchResultFolders.h"
#include "platform/shell/ShellNamespace.h"
#include "platform/shell/ShellTypes.h"
#include "tests/common/TestFiles.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using namespace platform;
using duopane::test::freshFolder;
using duopane::test::writeBytes;

QList<SearchResultItem> itemsOf(const QString& root, const QStringList& paths)
{
    QList<SearchResultItem> items;
    for (const QString& path : paths)
        items.append({EncodeFileName(root + path), path.endsWith(u"dir"), 5, 1600000000});
    return items;
}

QStringList namesIn(const ItemIdList& folder, quint32 flags)
{
    QStringList names;
    for (const ItemIdList& child : ShellNamespace::enumerate(folder, flags))
        names << ShellNamespace::displayName(ItemIdList::join(folder, child), SHGDN_INFOLDER);
    return names;
}

TEST(SearchResultFolders, ItemsAreNamedBelowTheFolderTheyShareAndAreFilesOfTheirOwn)
{
    const QString root = freshFolder("results");
    for (const char* path : {"x/a.txt", "y/deep/b.txt", "c.txt"})
        writeBytes(root + QString::fromLatin1(path), "12345");
    QDir().mkpath(root + "y/somedir");
    const ItemIdList folder = SearchResultFolders::add(QStringLiteral("Search Results 1: *.txt"),
                                                       itemsOf(root, {"x/a.txt", "y/deep/b.txt", "c.txt", "y/somedir"}));
    ASSERT_TRUE(SearchResultFolders::isResultFolder(folder));
    EXPECT_EQ(SearchResultFolders::baseFolder(folder), root);
    EXPECT_EQ(ShellNamespace::displayName(folder, SHGDN_NORMAL), QStringLiteral("Search Results 1: *.txt"));
    const quint32 all = SHCONTF_FOLDERS | SHCONTF_NONFOLDERS;
    EXPECT_EQ(namesIn(folder, all), QStringList({"x/a.txt", "y/deep/b.txt", "c.txt", "y/somedir"}));
    EXPECT_EQ(namesIn(folder, SHCONTF_FOLDERS), QStringList{"y/somedir"});
    // A virtual folder: the panel shows its title, and it is no node of the folder tree.
    const quint32 mask = SFGAO_CANCOPY | SFGAO_CANDELETE | SFGAO_FILESYSANCESTOR;
    EXPECT_NE(ShellNamespace::attributes(folder) & mask, mask);
    EXPECT_TRUE(ShellNamespace::path(folder).isEmpty());
    // Its items are the files themselves, for every operation the shell offers on files.
    const ItemIdList item = ItemIdList::join(folder, ShellNamespace::enumerate(folder, all).value(1));
    EXPECT_EQ(ShellNamespace::path(item), root + "y/deep/b.txt");
    EXPECT_EQ(ShellNamespace::displayName(item, SHGDN_FORPARSING), root + "y/deep/b.txt");
    const quint32 fileBits = SFGAO_FILESYSTEM | SFGAO_CANCOPY | SFGAO_CANMOVE | SFGAO_CANDELETE;
    EXPECT_EQ(ShellNamespace::attributes(item) & fileBits, fileBits);
    // Found again by its parsing name, as the browser's history and the address box keep it.
    EXPECT_EQ(ShellNamespace::parse(ShellNamespace::displayName(folder, SHGDN_FORPARSING)), folder);
}

TEST(SearchResultFolders, WhatWasDeletedOrMovedLeavesTheListsAndOldListsAreLetGo)
{
    const QString root = QStringLiteral("/data/");
    const ItemIdList folder = SearchResultFolders::add(QStringLiteral("one"), itemsOf(root, {"x/a", "x/sub/b", "xy/c", "d"}));
    SearchResultFolders::forget({EncodeFileName(root + "x"), EncodeFileName(root + "d")});
    EXPECT_EQ(namesIn(folder, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS), QStringList{"xy/c"});
    // Results from folders that share nothing but the root are named from there.
    const ItemIdList apart = SearchResultFolders::add(QStringLiteral("two"), itemsOf(QStringLiteral("/"), {"srv/a", "home/b"}));
    EXPECT_EQ(SearchResultFolders::baseFolder(apart), QStringLiteral("/"));
    for (int i = 0; i < SearchResultFolders::Kept; ++i)
        SearchResultFolders::add(QStringLiteral("later"), itemsOf(root, {"e"}));
    EXPECT_TRUE(SearchResultFolders::items(folder).isEmpty());
    EXPECT_TRUE(SearchResultFolders::baseFolder(folder).isEmpty());
    EXPECT_TRUE(ShellNamespace::enumerate(folder, SHCONTF_NONFOLDERS).isEmpty());
}

} // namespace
