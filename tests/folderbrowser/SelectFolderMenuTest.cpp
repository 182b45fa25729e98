// The Select Folder menu built over a mount table of our own: drives with their tray items,
// Favorites, History and the system folders; choosing items like a user, and what each key does.
#include "folderbrowser/SelectFolderTarget.h"
#include "folderbrowser/cDiscTray.h"
#include "folderbrowser/cDriveList.h"
#include "folderbrowser/cSelectFolderMenu.h"

#include "common/mmFile.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ScriptedPrompt.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using duopane::test::prompt;

namespace {

// One call the menu made on its target, compared as a whole so a test can match the full sequence
// of calls.
struct Call {
    QString kind;
    QString text;
    bool operator==(const Call&) const = default;
};

// Lets gtest print a Call readably when a comparison fails.
void PrintTo(const Call& call, std::ostream* os)
{
    *os << call.kind.toStdString() << "(" << call.text.toStdString() << ")";
}

// The panel as the menu sees it: what it was asked to do, in order.
class RecordingTarget : public SelectFolderTarget {
public:
    // Records each request instead of navigating, so a test can check what was asked and in which
    // order.
    void NavigateTV(const QString& address) override { calls.push_back({QStringLiteral("NavigateTV"), address}); }
    void SelectByHier(const QString& text) override { calls.push_back({QStringLiteral("SelectByHier"), text}); }
    std::vector<Call> calls;
};

// One menu entry as the tests compare it: its caption, or "-" for a separator, and the key the
// menu attaches to it.
struct Item {
    QString caption;
    QString key;
    bool operator==(const Item&) const = default;
};

// Tray keys embed a NUL character between the command and the drive root. It is printed as "|" so
// failure output stays readable.
void PrintTo(const Item& item, std::ostream* os)
{
    *os << "{" << item.caption.toStdString() << ", " << QString(item.key).replace(QChar(0), u'|').toStdString() << "}";
}

std::vector<Item> itemsOf(const QMenu* menu)
{
    std::vector<Item> items;
    for (const QAction* action : menu->actions())
        items.push_back({action->isSeparator() ? QStringLiteral("-") : action->text(), cSelectFolderMenu::KeyOf(action)});
    return items;
}

// Builds the hierarchy text for a folder under "/". For "/a/b": mid(1) gives "a/b", the slashes
// become backslashes, and a trailing backslash is added, giving "Desktop\Computer\File System
// (/)\a\b\".
QString hierarchyOfFolder(const QString& path)
{
    return QStringLiteral("Desktop\\Computer\\File System (/)\\") + path.mid(1).replace(u'/', u'\\') + u'\\';
}

// A mount table with "/", two optical drives, a stick and a network share, all on folders of the
// test; the optical devices are plain files, so no request ever reaches real hardware.
class SelectFolderMenuTest : public ::testing::Test {
protected:
    // Each mountinfo line holds an id, a parent id, a device number, the root, the mount point and
    // options, then "-", the file system type and the source. The optical sources point into the
    // test folder, where only sr0 exists, as an empty file.
    void SetUp() override
    {
        base = dir.path() + u'/';
        for (const char* name : {"cdrom", "dvd", "stick", "share", "stick/docs"})
            QDir().mkpath(base + QLatin1String(name));
        QFile fake(base + QStringLiteral("sr0"));
        ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
        const QString table = QStringLiteral(
            "20 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
            "21 20 11:0 / %1cdrom ro - iso9660 %1sr0 ro\n"
            "22 20 11:1 / %1dvd ro - udf %1sr1 ro\n"
            "23 20 8:17 / %1stick rw - vfat /dev/sdz1 rw\n"
            "24 20 0:50 / %1share rw - nfs4 server:/export rw\n").arg(base);
        useMountTable(table);
        owner.resize(300, 200);
        owner.show();
    }
    // Unsets the variable so later code no longer finds this table, and empties the shared drive
    // list that Build fills.
    void TearDown() override
    {
        qunsetenv("DUOPANE_MOUNTINFO");
        cDriveList::Clear();
        EXPECT_TRUE(prompt().allAnswered());
    }

    // Writes the table to a file and points DUOPANE_MOUNTINFO at it. The captions expected below
    // show that Build lists the mounts named there.
    void useMountTable(const QString& table)
    {
        QFile mountinfo(base + QStringLiteral("mountinfo"));
        ASSERT_TRUE(mountinfo.open(QIODevice::WriteOnly));
        mountinfo.write(table.toUtf8());
        mountinfo.close();
        qputenv("DUOPANE_MOUNTINFO", QFile::encodeName(mountinfo.fileName()));
    }
    // Returns the top-level item with exactly that caption, mnemonic "&" included, or nullptr if
    // there is none.
    QAction* topItem(const QString& caption)
    {
        for (QAction* action : menu.Menu()->actions())
            if (action->text() == caption)
                return action;
        return nullptr;
    }

    // Members are built in declaration order: owner must exist before the menu that takes it as
    // parent, and the menu is destroyed first.
    QTemporaryDir dir{QDir::homePath() + QStringLiteral("/menu-XXXXXX")};
    QString base;
    QWidget owner;
    cSelectFolderMenu menu{&owner};
};

// One key press, sent only once the given menu has become the active popup.
struct Press {
    QMenu* menu;   // the menu or submenu that must be up to take the key
    int key;
};

// Keys pressed in the menu, each once its menu is up; PopUp answers the chosen key.
QString popUpAndPress(cSelectFolderMenu& menu, const QList<Press>& presses)
{
    // PopUp blocks in its own event loop, so the presses are queued to run inside that loop. Each
    // press waits until its menu is the active popup.
    QTimer::singleShot(0, [presses] {
        for (const Press& press : presses) {
            const bool up = QTest::qWaitFor([&] { return QApplication::activePopupWidget() == press.menu; });
            EXPECT_TRUE(up) << press.menu->title().toStdString() << " did not come up";
            // If a menu never came up, any open popup is closed so PopUp returns and the test does
            // not hang.
            if (!up) {
                if (QWidget* popup = QApplication::activePopupWidget())
                    popup->close();
                return;
            }
            QTest::keyClick(press.menu, Qt::Key(press.key));
        }
        // A sequence that chose nothing must not leave the test waiting on an open menu.
        while (QWidget* popup = QApplication::activePopupWidget()) {
            ADD_FAILURE() << "the keys left a menu open";
            popup->close();
        }
    });
    // Returns the key of the chosen item, or an empty string when the menu closes without a
    // choice.
    return menu.PopUp(QPoint(10, 10));
}

} // namespace

// "/" comes first, then the other mounts by mount point, which puts share before stick even though
// the table lists stick first. Captions are the upper-cased last path part with a mnemonic.
// Separators carry the keys "Bar1" and "Bar2".
TEST_F(SelectFolderMenuTest, BuildsDrivesSpecialFoldersAndSystemFoldersInOrder)
{
    menu.Build();
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const std::vector<Item> expected = {
        {"&FILE SYSTEM (/)", "/"},
        {"&CDROM (" + base + "cdrom)", base + "cdrom/"},
        {"&DVD (" + base + "dvd)", base + "dvd/"},
        {"&SHARE (" + base + "share)", base + "share/"},
        {"&STICK (" + base + "stick)", base + "stick/"},
        {"-", "Bar1"},
        {"&Favorites", hierarchyOfFolder(data + "/duopane/Favorites")},
        {"&History", hierarchyOfFolder(data + "/duopane/History")},
        {"-", "Bar2"},
        {"&System Folder", "System Folder"},
    };
    EXPECT_EQ(itemsOf(menu.Menu()), expected);
    // Every item except the separators carries an icon.
    for (QAction* action : menu.Menu()->actions())
        EXPECT_EQ(action->isSeparator(), action->icon().isNull()) << action->text().toStdString() << " has a picture";

    // The iso9660 and udf mounts each get a submenu of Explore, Open Door and Close Door. Both
    // door keys join the command and the root with a NUL character.
    for (const QString name : {"cdrom", "dvd"}) {
        QAction* drive = topItem("&" + name.toUpper() + " (" + base + name + ")");
        ASSERT_TRUE(drive && drive->menu()) << name.toStdString() << " carries the tray items";
        const QString root = base + name + u'/';
        const std::vector<Item> trays = {{"&Explore", root}, {"&Open Door", "Open Door" + QString(QChar(0)) + root},
                                         {"&Close Door", "Close Door" + QString(QChar(0)) + root}};
        EXPECT_EQ(itemsOf(drive->menu()), trays);
    }
    // A vfat stick gets no tray submenu.
    EXPECT_EQ(topItem("&STICK (" + base + "stick)")->menu(), nullptr);

    const std::vector<Item> system = {{"&Desktop", "Desktop\\"}, {"&Computer", "Desktop\\Computer\\"},
                                      {"&Network", "Desktop\\Network\\"}, {"&Control Panel", "Desktop\\Control Panel\\"}};
    ASSERT_TRUE(topItem("&System Folder")->menu());
    EXPECT_EQ(itemsOf(topItem("&System Folder")->menu()), system);
}

// Both menus fill one shared drive list. A second Build must replace its entries, not add to them.
TEST_F(SelectFolderMenuTest, FillsTheSharedDriveListOncePerBuild)
{
    const QStringList roots = {"/", base + "cdrom/", base + "dvd/", base + "share/", base + "stick/"};
    cSelectFolderMenu other(&owner);
    menu.Build();
    other.Build();   // a second panel rebuilds the same list
    EXPECT_EQ(cDriveList::Roots(), roots);
    EXPECT_EQ(cDriveList::CdRomCount(), 2);
    menu.Build();
    // 10 items: five drives, two separators, Favorites, History and System Folder.
    EXPECT_EQ(menu.Menu()->actions().size(), 10) << "a rebuild replaces the items";
    cDriveList::Clear();
    EXPECT_TRUE(cDriveList::Roots().isEmpty());
    EXPECT_EQ(cDriveList::CdRomCount(), 0);
}

TEST_F(SelectFolderMenuTest, TheChosenItemsKeyComesBackFromThePopUp)
{
    menu.Build();
    QMenu* top = menu.Menu();
    QMenu* system = topItem("&System Folder")->menu();
    QMenu* dvd = topItem("&DVD (" + base + "dvd)")->menu();
    // Down with no item active lands on the first item, "/". Escape chooses nothing. Up wraps to
    // the last item, System Folder, and Right opens it.
    EXPECT_EQ(popUpAndPress(menu, {{top, Qt::Key_Down}, {top, Qt::Key_Return}}), QStringLiteral("/"));
    EXPECT_EQ(popUpAndPress(menu, {{top, Qt::Key_Escape}}), QString());
    EXPECT_EQ(popUpAndPress(menu, {{top, Qt::Key_Up}, {top, Qt::Key_Right}, {system, Qt::Key_Up}, {system, Qt::Key_Return}}),
              QStringLiteral("Desktop\\Control Panel\\"))
        << "the last item opens System Folder, then its last item, Control Panel";
    // The mnemonic D opens the DVD submenu, where O chooses Open Door.
    EXPECT_EQ(popUpAndPress(menu, {{top, Qt::Key_D}, {dvd, Qt::Key_O}}), "Open Door" + QString(QChar(0)) + base + "dvd/");
}

// A rebuild while the menu is up closes it with no choice made. The items and the drive list are
// left at their usual counts.
TEST_F(SelectFolderMenuTest, ARebuildWhileTheMenuIsUpClosesItWithoutAChoice)
{
    menu.Build();
    QTimer::singleShot(0, [this] {
        EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activePopupWidget() == menu.Menu(); }));
        menu.Menu()->setActiveAction(menu.Menu()->actions().first());
        menu.Build();   // a new drive came while the user looked at the menu
    });
    EXPECT_EQ(menu.PopUp(QPoint(10, 10)), QString());
    EXPECT_EQ(menu.Menu()->actions().size(), 10);
    EXPECT_EQ(cDriveList::Roots().size(), 5);
}

TEST_F(SelectFolderMenuTest, TheFontNameReachesMenuAndSubmenus)
{
    menu.Build();
    EXPECT_EQ(menu.Menu()->font().family(), QStringLiteral("Tahoma"));
    // The new font reaches submenus as well as the top menu.
    menu.SetFontName(QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(menu.Menu()->font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(topItem("&System Folder")->menu()->font().family(), QStringLiteral("DejaVu Sans"));
}

TEST_F(SelectFolderMenuTest, ChosenKeysDriveThePanel)
{
    // The current folder lies inside the stick, which decides the first case below.
    ASSERT_TRUE(QDir::setCurrent(base + "stick/docs"));
    const QString tray = base + "cdrom/";
    const struct {
        QString key;
        std::vector<Call> calls;
    } cases[] = {
        {base + "stick/", {{"NavigateTV", base + "stick/docs/"}}},   // the folder last visited there
        {"/", {{"NavigateTV", "/"}}},                                 // the current folder is elsewhere
        {base + "dvd/", {{"NavigateTV", base + "dvd/"}}},
        {base + "gone/", {}},                                         // cannot be listed: not entered
        {"Desktop\\Computer\\", {{"SelectByHier", "Desktop\\Computer\\"}}},
        {"Open Door" + QString(QChar(0)) + tray, {}},
        {"Close Door" + QString(QChar(0)) + tray, {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString(c.key).replace(QChar(0), u'|').toStdString());
        RecordingTarget target;
        cSelectFolderMenu::Choose(c.key, target);
        EXPECT_EQ(target.calls, c.calls);
        // Each choice must restore the normal cursor, including the ones that make no call.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the normal cursor is back";
    }
    // With the current folder outside the stick, the same choice goes to the stick's root.
    ASSERT_TRUE(QDir::setCurrent(QDir::homePath()));
    RecordingTarget target;
    cSelectFolderMenu::Choose(base + "stick/", target);
    EXPECT_EQ(target.calls, (std::vector<Call>{{"NavigateTV", base + "stick/"}}));
}

// Each request returns false: for the two optical drives, whose devices here are plain files, for
// a stick, for "/" and for a root that is not mounted.
TEST_F(SelectFolderMenuTest, TrayRequestsGoOnlyToOpticalDrivesAndFailQuietly)
{
    // The optical "devices" here are plain files: the drive refuses, nothing is shown.
    for (const QString& root : {base + "cdrom/", base + "dvd/", base + "stick/", QStringLiteral("/"), base + "nowhere/"}) {
        EXPECT_FALSE(cDiscTray::OpenTray(root)) << root.toStdString();
        EXPECT_FALSE(cDiscTray::CloseTray(root)) << root.toStdString();
    }
}

// A table of its own, where /media is the one iso9660 mount and so the one item with a tray
// submenu.
TEST_F(SelectFolderMenuTest, ScreenshotWithTheTraysOfAnOpticalDrive)
{
    // Folders every system has stand in for the mount points, so the captions read like a real machine's.
    useMountTable(QStringLiteral("20 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                 "21 20 8:2 / /home rw - ext4 /dev/sda2 rw\n"
                                 "22 20 11:0 / /media ro - iso9660 %1sr0 ro\n"
                                 "23 20 8:17 / /mnt rw - vfat /dev/sdz1 rw\n").arg(base));
    menu.Build();
    QMenu* top = menu.Menu();
    QAction* optical = topItem(QStringLiteral("&MEDIA (/media)"));
    ASSERT_TRUE(optical && optical->menu());
    top->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));
    top->setActiveAction(optical);
    // Right on the active optical item opens its tray submenu.
    QTest::keyClick(top, Qt::Key_Right);
    QMenu* trays = optical->menu();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(trays));
    // The menu and its open submenu, placed as they are on the screen.
    const QRect area = top->geometry().united(trays->geometry());
    QImage shot(area.size(), QImage::Format_ARGB32);
    shot.fill(Qt::white);
    QPainter painter(&shot);
    painter.drawPixmap(top->geometry().topLeft() - area.topLeft(), top->grab());
    painter.drawPixmap(trays->geometry().topLeft() - area.topLeft(), trays->grab());
    painter.end();
    // The menu is closed before saving, so no popup stays open after the test.
    top->close();
    QDir().mkpath(duopane::test::buildDir() + QStringLiteral("/screenshots"));
    EXPECT_TRUE(shot.save(duopane::test::buildDir() + QStringLiteral("/screenshots/select-folder-menu.png")));
}
