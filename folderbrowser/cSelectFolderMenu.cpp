#include "folderbrowser/cSelectFolderMenu.h"

#include "folderbrowser/SelectFolderTarget.h"
#include "folderbrowser/cDiscTray.h"
#include "folderbrowser/cDriveList.h"
#include "platform/core/FileName.h"
#include "platform/core/MountTable.h"
#include "platform/shell/FileTypes.h"
#include "platform/shell/ShellNamespace.h"
#include "platform/shell/ShellTypes.h"
#include "platform/shell/VolumeTable.h"
#include "platform/ui/WaitCursor.h"
#include "platform/ui/shell/SystemImageList.h"

#include <QAction>
#include <QMenu>

using platform::ShellNamespace;

const QString cSelectFolderMenu::OpenDoorKey = QStringLiteral("Open Door") + QChar(0);
const QString cSelectFolderMenu::CloseDoorKey = QStringLiteral("Close Door") + QChar(0);
const QString cSelectFolderMenu::SystemFolderKey = QStringLiteral("System Folder");

namespace {

QString escaped(QString text)
{
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QIcon iconOf(const platform::ItemIdList& item)
{
    return platform::SystemImageList::icon(platform::FileTypes::iconIndex(item));
}

// A volume's name is its label followed by its mount point in parentheses; the label is shown in
// capitals as drive names are, the mount point as it is spelt.
QString driveCaption(const QString& displayName)
{
    const qsizetype open = displayName.lastIndexOf(QLatin1String(" ("));
    const QString label = open < 0 ? displayName : displayName.left(open);
    return u'&' + escaped(label.toUpper()) + escaped(displayName.mid(label.size()));
}

QString rootOf(const platform::Volume& volume)
{
    const QString mountPoint = platform::DecodeFileName(volume.mountPoint);
    return mountPoint.endsWith(u'/') ? mountPoint : mountPoint + u'/';
}

bool isDriveRoot(const QString& key)
{
    return key.startsWith(u'/');
}

} // namespace

cSelectFolderMenu::cSelectFolderMenu(QWidget* owner)
    : QObject(owner)
    , m_menu(new QMenu(owner))
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    m_menu->setFont(font);
}

cSelectFolderMenu::~cSelectFolderMenu()
{
    delete m_menu;
}

void cSelectFolderMenu::Build()
{
    // A rebuild may come while the menu is up (the tree reports a new drive): the open menu closes
    // without a choice, since its items are about to go, and the old submenus go when the event loop
    // is back.
    if (m_menu->isVisible())
        m_menu->close();
    m_menu->clear();
    for (const QPointer<QMenu>& submenu : std::as_const(m_submenus))
        if (submenu)
            submenu->deleteLater();
    m_submenus.clear();
    cDriveList::Clear();
    addDrives();
    addSeparator(QStringLiteral("Bar1"));
    addSpecialFolder(platform::CSIDL_FAVORITES, QStringLiteral("Favorites"));
    addSpecialFolder(platform::CSIDL_HISTORY, QStringLiteral("History"));
    addSeparator(QStringLiteral("Bar2"));
    addSystemFolders();
}

void cSelectFolderMenu::addDrives()
{
    for (const platform::Volume& volume : platform::VolumeTable::read()) {
        const QString root = rootOf(volume);
        const platform::ItemIdList item = ShellNamespace::listForPath(volume.mountPoint);
        const QString caption = driveCaption(ShellNamespace::displayName(item, platform::SHGDN_NORMAL));
        cDriveList::Add(root, volume.optical);
        if (!volume.optical) {
            addItem(m_menu, iconOf(item), caption, root);
            continue;
        }
        // Every optical drive gets its tray items: the tray requests go to the drive's own device.
        QMenu* drive = addSubmenu(iconOf(item), caption, root);
        addItem(drive, {}, QStringLiteral("&Explore"), root);
        addItem(drive, {}, QStringLiteral("&Open Door"), OpenDoorKey + root);
        addItem(drive, {}, QStringLiteral("&Close Door"), CloseDoorKey + root);
    }
}

void cSelectFolderMenu::addSpecialFolder(int csidl, const QString& tag)
{
    const platform::ItemIdList folder = ShellNamespace::specialFolder(csidl);
    if (folder.isNull() || !(ShellNamespace::attributes(folder, platform::SFGAO_FOLDER) & platform::SFGAO_FOLDER))
        return;
    addItem(m_menu, iconOf(folder), u'&' + tag, ShellNamespace::hierarchyText(folder));
}

void cSelectFolderMenu::addSystemFolders()
{
    const int folders[] = {platform::CSIDL_DESKTOP, platform::CSIDL_DRIVES, platform::CSIDL_NETWORK, platform::CSIDL_CONTROLS};
    QMenu* submenu = nullptr;
    for (int csidl : folders) {
        const platform::ItemIdList folder = ShellNamespace::specialFolder(csidl);
        if (folder.isNull())
            continue;
        if (!submenu)
            submenu = addSubmenu(iconOf(folder), QStringLiteral("&System Folder"), SystemFolderKey);
        const QString name = ShellNamespace::displayName(folder, platform::SHGDN_NORMAL);
        addItem(submenu, iconOf(folder), u'&' + escaped(name), ShellNamespace::hierarchyText(folder));
    }
}

QAction* cSelectFolderMenu::addItem(QMenu* parent, const QIcon& icon, const QString& caption, const QString& key)
{
    if (key.isEmpty() || caption.isEmpty())
        return nullptr;
    QAction* item = parent->addAction(icon, caption);
    item->setData(key);
    return item;
}

QMenu* cSelectFolderMenu::addSubmenu(const QIcon& icon, const QString& caption, const QString& key)
{
    auto* submenu = new QMenu(caption, m_menu);
    submenu->setIcon(icon);
    submenu->menuAction()->setData(key);
    m_menu->addMenu(submenu);
    m_submenus.append(submenu);
    return submenu;
}

void cSelectFolderMenu::addSeparator(const QString& key)
{
    m_menu->addSeparator()->setData(key);
}

QString cSelectFolderMenu::PopUp(const QPoint& globalPos)
{
    const QPointer<QMenu> menu = m_menu;
    QAction* chosen = menu->exec(globalPos);
    // The menu may have been rebuilt while it was up; a chosen item is read before anything else runs.
    return menu && chosen ? KeyOf(chosen) : QString();
}

void cSelectFolderMenu::SetFontName(const QString& fontName)
{
    if (fontName.isEmpty())
        return;
    QFont font = m_menu->font();
    font.setFamily(fontName);
    m_menu->setFont(font);
    for (const QPointer<QMenu>& submenu : std::as_const(m_submenus))
        if (submenu)
            submenu->setFont(font);
}

QString cSelectFolderMenu::KeyOf(const QAction* item)
{
    return item ? item->data().toString() : QString();
}

void cSelectFolderMenu::Choose(const QString& key, SelectFolderTarget& target)
{
    if (key.isEmpty())
        return;
    const platform::WaitCursor wait;
    if (key.startsWith(OpenDoorKey)) {
        cDiscTray::OpenTray(key.mid(OpenDoorKey.size()));
    } else if (key.startsWith(CloseDoorKey)) {
        cDiscTray::CloseTray(key.mid(CloseDoorKey.size()));
    } else if (isDriveRoot(key)) {
        // A drive without a disc cannot be listed and is not entered; one on a share that may hang
        // is tried, and the panel finds out off the window's thread.
        if (platform::MayHang(key) || ShellNamespace::canEnumerate(ShellNamespace::parse(key)))
            target.NavigateTV(cDriveList::FolderToEnter(key));
    } else {
        target.SelectByHier(key);
    }
}
