// Add Favorite and Organize Favorites driven as a user would, on the test's own Favorites folder.
#include "folderbrowser/cFavoritesFolder.h"
#include "folderbrowser/fAddFavorite.h"
#include "folderbrowser/fOrgFavorites.h"

#include "common/mmFile.h"
#include "platform/prompt/SystemMessageBox.h"
#include "tests/folderbrowser/ModalSteps.h"
#include "tests/support/ScriptedPrompt.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

#include <gtest/gtest.h>

using namespace duopane::test;
using platform::QuestionKind;

namespace {

// Drives the Add Favorite and Organize Favorites dialogs on the folder that
// cFavoritesFolder::Path() reports, which SetUp empties and refills with Alpha.url and
// News/Daily.url. Each test first queues the questions it expects with prompt().expect, in the
// order they will be asked. A Modal entry runs its whenShown step while the dialog is open,
// clicking named buttons and picking tree items, and the InputBox and SystemMessageBox entries
// answer the questions those clicks raise. After the blocking call returns, the test compares the
// returned path, the URLs read back and favoritesContent() with the files it expects.
template <class T>
T* child(QDialog& dialog, const char* name)
{
    // EXPECT is used rather than ASSERT because gtest's ASSERT macros only work in functions
    // returning void; a missing child records a failure and null is returned.
    T* found = dialog.findChild<T*>(QString::fromLatin1(name));
    EXPECT_TRUE(found) << name;
    return found;
}

void click(QDialog& dialog, const char* button)
{
    QTest::mouseClick(child<QPushButton>(dialog, button), Qt::LeftButton);
}

// Picks the tree item with that text, as a click on it would.
void pick(QDialog& dialog, const QString& text)
{
    auto* tree = child<QTreeWidget>(dialog, "TV");
    // The match is exact and recursive and must find exactly one item, so a name that appears at
    // two levels cannot be chosen with pick. The ASSERT only leaves pick itself.
    const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    tree->setCurrentItem(found.first());
}

QStringList treeTexts(QDialog& dialog)
{
    QStringList texts;
    // The iterator walks in pre-order, so each folder comes before its contents: the starting tree
    // reads Favorites, News, Daily, Alpha.
    QTreeWidgetItemIterator it(child<QTreeWidget>(dialog, "TV"));
    for (; *it; ++it)
        texts.append((*it)->text(0));
    return texts;
}

// Everything in the Favorites folder, relative, folders with a trailing "/".
QStringList favoritesContent()
{
    const QString base = cFavoritesFolder::Path();
    QStringList found;
    // Hidden entries are included so that no stray file goes unseen. The list is sorted, so
    // comparisons do not depend on the directory's iteration order.
    QDirIterator it(base, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // mid(base.size()) strips the base path, which assumes Path() ends with a separator, just
        // as favorites + "News" does in SetUp. For example, base + "News/Daily.url" gives
        // "News/Daily.url", and the folder gives "News/".
        found.append(info.filePath().mid(base.size()) + (info.isDir() ? QStringLiteral("/") : QString()));
    }
    found.sort();
    return found;
}

class FavoritesDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        favorites = cFavoritesFolder::Path();
        // The check comes before the removal because QDir with an empty path means the current
        // directory.
        ASSERT_FALSE(favorites.isEmpty());
        // Wiping the folder first means every test starts from the same two favorites, whatever an
        // earlier run left behind.
        QDir(favorites).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(favorites + QStringLiteral("News")));
        writeFavorite(QStringLiteral("Alpha.url"), QStringLiteral("http://alpha.example.org/"));
        writeFavorite(QStringLiteral("News/Daily.url"), QStringLiteral("http://daily.example.org/"));
    }
    void TearDown() override { EXPECT_TRUE(prompt().allAnswered()); }

    void writeFavorite(const QString& name, const QString& url)
    {
        QFile file(favorites + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Writes the same CRLF shortcut layout that the Add Favorite checks below expect.
        file.write("[InternetShortcut]\r\nURL=" + url.toUtf8() + "\r\n");
    }

    QString favorites;
};

} // namespace

TEST_F(FavoritesDialogs, AddFavoriteWritesAShortcutWhereTheUserChose)
{
    // A "/" in the title turns into "-" in the offered name ("A/B testing" becomes "A-B
    // testing.url"). A typed name gets ".url" appended unless it already ends in it, so "Data
    // folder" becomes "Data folder.url" but "Plain.url" stays as it is. With an empty title the
    // typed name is used.
    const struct {
        const char* title;
        const char* address;
        const char* folder;   // tree item the user picks; nullptr keeps the Favorites folder
        const char* typed;    // nullptr keeps the offered name
        const char* written;
    } cases[] = {
        {"Example Domain", "http://www.example.org/", nullptr, nullptr, "Example Domain.url"},
        {"A/B testing", "http://ab.example.org/", nullptr, nullptr, "A-B testing.url"},
        {"Ignored", "/srv/data/", "News", "Data folder", "News/Data folder.url"},
        {"", "http://untitled.example.org/", "News", "Plain.url", "News/Plain.url"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        // A null folder or name becomes an empty string, which the step below treats as "leave the
        // dialog's choice alone"; the lambda captures these by value.
        const QString folder = QString::fromUtf8(c.folder ? c.folder : "");
        const QString typed = QString::fromUtf8(c.typed ? c.typed : "");
        // The expectation is queued before AddFavorite because the call blocks until the modal
        // dialog closes.
        prompt().expect(QuestionKind::Modal, "Add Favorite", whenShown([=](QDialog& dialog) {
            if (!folder.isEmpty())
                pick(dialog, folder);
            if (!typed.isEmpty())
                retype(dialog, typed);
            click(dialog, "cmdOK");
        }));
        const QString path = fAddFavorite::AddFavorite(nullptr, QString::fromUtf8(c.title), QString::fromUtf8(c.address));
        EXPECT_EQ(path, favorites + QString::fromUtf8(c.written));
        // The URL read back from each written shortcut must equal the address, for the local
        // folder path as well as for the web addresses.
        EXPECT_EQ(mmFile::UrlOfShortcut(path), QString::fromUtf8(c.address));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().startsWith("[InternetShortcut]\r\nURL="));
    }
}

TEST_F(FavoritesDialogs, AddFavoriteOffersTheTitleAndCancelWritesNothing)
{
    const QStringList before = favoritesContent();
    prompt().expect(QuestionKind::Modal, "Add Favorite", whenShown([](QDialog& dialog) {
        EXPECT_EQ(child<QLineEdit>(dialog, "txtName")->text(), QStringLiteral("Example Domain"));
        // Only folders are listed, so Alpha and Daily are absent.
        EXPECT_EQ(treeTexts(dialog), QStringList({"Favorites", "News"})) << "folders only";
        click(dialog, "cmdCancel");
    }));
    // Cancel returns an empty path, and the snapshot shows that no file was created or changed.
    EXPECT_EQ(fAddFavorite::AddFavorite(nullptr, QStringLiteral("Example Domain"), QStringLiteral("http://example.org/")), QString());
    EXPECT_EQ(favoritesContent(), before);
}

TEST_F(FavoritesDialogs, AddFavoriteRefusesNamesThatLeaveTheFolderAndAsksBeforeReplacing)
{
    prompt().expect(QuestionKind::Modal, "Add Favorite", whenShown([](QDialog& dialog) {
        // Each refused name must raise its own warning and leave the dialog open; the warnings are
        // queued below in the same order.
        for (const char* bad : {"../outside", "..", "a/b"}) {
            retype(dialog, QString::fromLatin1(bad));
            click(dialog, "cmdOK");
            EXPECT_TRUE(dialog.isVisible()) << bad;
        }
        retype(dialog, QStringLiteral("Alpha"));
        click(dialog, "cmdOK");   // No: the dialog stays
        EXPECT_TRUE(dialog.isVisible());
        click(dialog, "cmdOK");   // Yes: replaced
    }));
    expectWarning(QStringLiteral("The name '../outside' cannot be used in Favorites."));
    expectWarning(QStringLiteral("The name '..' cannot be used in Favorites."));
    expectWarning(QStringLiteral("The name 'a/b' cannot be used in Favorites."));
    // Alpha already exists, so the first OK asks this question; the answer No keeps the dialog
    // open, and the second OK's answer Yes overwrites the file.
    prompt().expect(QuestionKind::SystemMessageBox, "'Alpha' is already in your Favorites", platform::IDNO);
    prompt().expect(QuestionKind::SystemMessageBox, "'Alpha' is already in your Favorites", platform::IDYES);
    const QString path = fAddFavorite::AddFavorite(nullptr, QStringLiteral("New"), QStringLiteral("http://beta.example.org/"));
    EXPECT_EQ(path, favorites + QStringLiteral("Alpha.url"));
    EXPECT_EQ(mmFile::UrlOfShortcut(path), QStringLiteral("http://beta.example.org/"));
    // The replacement keeps the name Alpha.url and only its URL changes; the title "New" is not
    // used, because a name was typed.
    EXPECT_EQ(favoritesContent(), QStringList({"Alpha.url", "News/", "News/Daily.url"}));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(favorites).absoluteDir().filePath(QStringLiteral("outside.url"))));
}

TEST_F(FavoritesDialogs, AddFavoriteNeverWritesThroughALinkLeadingOut)
{
    QTemporaryDir outside;
    const QString target = outside.path() + QStringLiteral("/kept.url");
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[InternetShortcut]\r\nURL=http://kept.example.org/\r\n");
    }
    // Three links lead out of Favorites: Leak to an existing file, Dangling to a file that does
    // not yet exist, and Elsewhere to a whole directory.
    ASSERT_TRUE(QFile::link(target, favorites + QStringLiteral("Leak.url")));
    ASSERT_TRUE(QFile::link(outside.path() + QStringLiteral("/made.url"), favorites + QStringLiteral("Dangling.url")));
    ASSERT_TRUE(QFile::link(outside.path(), favorites + QStringLiteral("Elsewhere")));
    prompt().expect(QuestionKind::Modal, "Add Favorite", whenShown([](QDialog& dialog) {
        EXPECT_EQ(treeTexts(dialog), QStringList({"Favorites", "News"})) << "a linked folder is not offered";
        for (const char* name : {"Leak", "Dangling"}) {
            retype(dialog, QString::fromLatin1(name));
            click(dialog, "cmdOK");
        }
        click(dialog, "cmdCancel");
    }));
    expectWarning(QStringLiteral("The name 'Leak' cannot be used in Favorites."));
    expectWarning(QStringLiteral("The name 'Dangling' cannot be used in Favorites."));
    // Both linked names are refused with warnings, then Cancel returns an empty path.
    EXPECT_EQ(fAddFavorite::AddFavorite(nullptr, QStringLiteral("Leak"), QStringLiteral("http://evil.example.org/")), QString());
    // The file outside keeps its URL and the dangling target is never created, so nothing was
    // written through either link.
    EXPECT_EQ(mmFile::UrlOfShortcut(target), QStringLiteral("http://kept.example.org/"));
    EXPECT_FALSE(QFileInfo::exists(outside.path() + QStringLiteral("/made.url")));
}

TEST_F(FavoritesDialogs, AddFavoriteMakesANewFolderAndSavesIntoIt)
{
    prompt().expect(QuestionKind::Modal, "Add Favorite", whenShown([](QDialog& dialog) {
        pick(dialog, QStringLiteral("News"));
        // The new folder is made inside the picked News folder, with its name taken from the
        // InputBox answer queued below, and it becomes the chosen folder, so OK saves into
        // News/Tech.
        click(dialog, "cmdNewFolder");
        EXPECT_EQ(child<QTreeWidget>(dialog, "TV")->currentItem()->text(0), QStringLiteral("Tech")) << "the new folder is chosen";
        click(dialog, "cmdOK");
    }));
    prompt().expect(QuestionKind::InputBox, "Folder name", 1, QStringLiteral("Tech"));
    const QString path = fAddFavorite::AddFavorite(nullptr, QStringLiteral("Kernel news"), QStringLiteral("http://kernel.example.org/"));
    EXPECT_EQ(path, favorites + QStringLiteral("News/Tech/Kernel news.url"));
    EXPECT_EQ(favoritesContent(), QStringList({"Alpha.url", "News/", "News/Daily.url", "News/Tech/", "News/Tech/Kernel news.url"}));
}

TEST_F(FavoritesDialogs, OrganizeRenamesMovesMakesFoldersAndDeletes)
{
    prompt().expect(QuestionKind::Modal, "Organize Favorites", whenShown([](QDialog& dialog) {
        // Unlike Add Favorite, this tree lists the shortcut items as well as the folders.
        EXPECT_EQ(treeTexts(dialog), QStringList({"Favorites", "News", "Daily", "Alpha"}));
        EXPECT_FALSE(child<QPushButton>(dialog, "cmdRename")->isEnabled()) << "nothing chosen yet";
        pick(dialog, QStringLiteral("Alpha"));
        // The first rename is answered "a/b" and refused with a warning; the second is answered
        // "Beta", and the tree item follows the new name.
        click(dialog, "cmdRename");            // refused: a/b
        click(dialog, "cmdRename");            // Beta
        EXPECT_EQ(child<QTreeWidget>(dialog, "TV")->currentItem()->text(0), QStringLiteral("Beta"));
        click(dialog, "cmdMove");              // into News
        click(dialog, "cmdNewFolder");         // Archive, beside Beta in News
        pick(dialog, QStringLiteral("Daily"));
        click(dialog, "cmdDelete");            // No
        click(dialog, "cmdDelete");            // Yes
        pick(dialog, QStringLiteral("News"));
        click(dialog, "cmdRename");            // the folder becomes Press
        EXPECT_EQ(treeTexts(dialog), QStringList({"Favorites", "Press", "Archive", "Beta"}));
        click(dialog, "cmdClose");
    }));
    // The rename box is checked to offer the current name without its ".url" extension.
    prompt().expect(QuestionKind::InputBox, "New name", [](const platform::Question& q) {
        EXPECT_EQ(q.details.value(QStringLiteral("default")).toString(), QStringLiteral("Alpha"));
        return platform::Answer{1, QStringLiteral("a/b")};
    });
    expectWarning(QStringLiteral("The name 'a/b' cannot be used in Favorites."));
    prompt().expect(QuestionKind::InputBox, "New name", 1, QStringLiteral("Beta"));
    prompt().expect(QuestionKind::Modal, "Move to Folder", whenShown([](QDialog& dialog) {
        auto* combo = dialog.findChild<QComboBox*>();
        ASSERT_TRUE(combo);
        QStringList offered;
        for (int i = 0; i < combo->count(); ++i)
            offered.append(combo->itemText(i));
        // Folders are offered as paths with a trailing "/", so index 1 chooses News.
        EXPECT_EQ(offered, QStringList({"Favorites/", "Favorites/News/"}));
        combo->setCurrentIndex(1);
        dialog.accept();
    }));
    prompt().expect(QuestionKind::InputBox, "Folder name", 1, QStringLiteral("Archive"));
    // Delete asks before moving to the Trash: No keeps Daily, and Yes removes it.
    prompt().expect(QuestionKind::SystemMessageBox, "move 'Daily' to the Trash", platform::IDNO);
    prompt().expect(QuestionKind::SystemMessageBox, "move 'Daily' to the Trash", platform::IDYES);
    prompt().expect(QuestionKind::InputBox, "New name", 1, QStringLiteral("Press"));
    fOrgFavorites::OrganizeFavorites(nullptr);
    // News renamed to Press carries Archive and Beta with it.
    EXPECT_EQ(favoritesContent(), QStringList({"Press/", "Press/Archive/", "Press/Beta.url"}));
    // Beta still holds Alpha's URL, so renaming and moving kept the file's contents.
    EXPECT_EQ(mmFile::UrlOfShortcut(favorites + QStringLiteral("Press/Beta.url")), QStringLiteral("http://alpha.example.org/"));
}

TEST_F(FavoritesDialogs, OrganizeNeverMovesAFolderIntoItselfNorOverAnItem)
{
    // An Inner folder and a second Alpha inside News set up the folder-into-itself case and the
    // name clash.
    ASSERT_TRUE(QDir().mkpath(favorites + QStringLiteral("News/Inner")));
    writeFavorite(QStringLiteral("News/Alpha.url"), QStringLiteral("http://other.example.org/"));
    prompt().expect(QuestionKind::Modal, "Organize Favorites", whenShown([](QDialog& dialog) {
        pick(dialog, QStringLiteral("News"));
        click(dialog, "cmdMove");
        // The Alpha directly in Favorites, not the one in News.
        QTreeWidgetItem* top = child<QTreeWidget>(dialog, "TV")->topLevelItem(0);
        for (int i = 0; i < top->childCount(); ++i)
            if (top->child(i)->text(0) == QStringLiteral("Alpha"))
                child<QTreeWidget>(dialog, "TV")->setCurrentItem(top->child(i));
        click(dialog, "cmdMove");
        click(dialog, "cmdClose");
    }));
    prompt().expect(QuestionKind::Modal, "Move to Folder", whenShown([](QDialog& dialog) {
        auto* combo = dialog.findChild<QComboBox*>();
        ASSERT_TRUE(combo);
        // While News is being moved, neither News nor anything under it is a target, which leaves
        // only the top folder.
        EXPECT_EQ(combo->count(), 1) << "neither News nor its Inner folder is offered";
        EXPECT_EQ(combo->itemText(0), QStringLiteral("Favorites/"));
        dialog.accept();
    }));
    prompt().expect(QuestionKind::Modal, "Move to Folder", whenShown([](QDialog& dialog) {
        auto* combo = dialog.findChild<QComboBox*>();
        ASSERT_TRUE(combo);
        // Moving the top-level Alpha into News would meet News/Alpha.url, so the warning below is
        // expected.
        combo->setCurrentIndex(combo->findText(QStringLiteral("Favorites/News/")));
        dialog.accept();
    }));
    expectWarning(QStringLiteral("'Alpha' cannot be moved there: an item of that name is there already."));
    fOrgFavorites::OrganizeFavorites(nullptr);
    EXPECT_EQ(favoritesContent(), QStringList({"Alpha.url", "News/", "News/Alpha.url", "News/Daily.url", "News/Inner/"}));
    // The Alpha in News keeps its own URL and the top-level Alpha stays where it was, so the clash
    // overwrote nothing.
    EXPECT_EQ(mmFile::UrlOfShortcut(favorites + QStringLiteral("News/Alpha.url")), QStringLiteral("http://other.example.org/"));
}
