#pragma once

#include <QList>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QIcon;

class QPoint;
class QWidget;
struct SelectFolderTarget;

// The Select Folder menu of a panel: the drives (optical drives with their tray items), Favorites,
// History and the system folders. Every item carries a key that says what it does: a drive root
// ("/", "/media/cdrom/"), OpenDoorKey or CloseDoorKey followed by a drive root, the hierarchy text
// of a special folder, "Bar1" and "Bar2" for the separators, "System Folder" for the submenu.
class cSelectFolderMenu : public QObject {
public:
    static const QString OpenDoorKey;    // "Open Door" and a zero character
    static const QString CloseDoorKey;   // "Close Door" and a zero character
    static const QString SystemFolderKey;

    // The menu belongs to the owner (the panel).
    explicit cSelectFolderMenu(QWidget* owner);
    ~cSelectFolderMenu() override;

    // Builds the items anew and fills the shared drive list (cDriveList) on the way.
    void Build();
    // Pops the menu up at a screen position; the chosen item's key, "" when none was chosen.
    QString PopUp(const QPoint& globalPos);
    void SetFontName(const QString& fontName);
    // The menu itself, for looking at its items without popping it up.
    QMenu* Menu() const { return m_menu; }
    static QString KeyOf(const QAction* item);

    // Does what a chosen key says, under the hourglass cursor: a tray opens or closes; a drive that
    // can be listed is entered at the folder last visited there; anything else is selected in the
    // panel's tree by hierarchy text.
    static void Choose(const QString& key, SelectFolderTarget& target);

private:
    void addDrives();
    void addSpecialFolder(int csidl, const QString& tag);
    void addSystemFolders();
    QAction* addItem(QMenu* parent, const QIcon& icon, const QString& caption, const QString& key);
    QMenu* addSubmenu(const QIcon& icon, const QString& caption, const QString& key);
    void addSeparator(const QString& key);

    QPointer<QMenu> m_menu;
    QList<QPointer<QMenu>> m_submenus;
};
