// The panel's Select Folder menu and the loading done at its first focus.
#include "folderbrowser/BrivoFolderBrowser.h"

#include "folderbrowser/SelectFolderTarget.h"
#include "folderbrowser/cDriveList.h"
#include "folderbrowser/cFileTypeTable.h"
#include "folderbrowser/cSelectFolderMenu.h"
#include "folderbrowser/fAddFavorite.h"
#include "folderbrowser/fOrgFavorites.h"
#include "ui_BrivoFolderBrowser.h"

#include "foldertree/BrivoFolderTreeView.h"
#include "platform/ui/WaitCursor.h"

#include <QToolBar>

namespace {

// The panel as the menu sees it.
class MenuTarget : public SelectFolderTarget {
public:
    // Forwards the menu's two requests to the panel: navigation by address, and selection in the
    // tree by hierarchy text.
    explicit MenuTarget(BrivoFolderBrowser& panel) : m_panel(panel) {}
    void NavigateTV(const QString& address) override { m_panel.NavigateTV(address); }
    void SelectByHier(const QString& hierarchyText) override { m_panel.tree()->SetSelFolderByHier(hierarchyText); }

private:
    BrivoFolderBrowser& m_panel;
};

} // namespace

void BrivoFolderBrowser::firstFocusLoading()
{
    // The wait cursor shows while the menu is built and is restored when the function returns.
    const platform::WaitCursor wait;
    onUpdatePopmenu();
}

void BrivoFolderBrowser::onUpdatePopmenu()
{
    // The menu is created on first use; every later call rebuilds it in place.
    if (!m_menu)
        m_menu = std::make_unique<cSelectFolderMenu>(this);
    m_menu->Build();
}

void BrivoFolderBrowser::openFolderMenu()
{
    ThisGotFocus();
    // Nothing pops up until the menu has been built.
    if (!m_menu)
        return;
    // The menu opens at the panel's left edge, level with the top of the browser area.
    const QPoint at = mapToGlobal(QPoint(0, m_ui->WebBrowser1->geometry().top()));
    const QString key = m_menu->PopUp(at);
    // An empty key means the menu was dismissed.
    if (key.isEmpty())
        return;
    // The target lives only for the Choose call and refers back to this panel.
    MenuTarget target(*this);
    cSelectFolderMenu::Choose(key, target);
}

void BrivoFolderBrowser::clearSharedTables()
{
    cDriveList::Clear();
    cFileTypeTable::Clear();
}

void BrivoFolderBrowser::AddFavoriteEx()
{
    fAddFavorite::AddFavorite(this, m_locName, m_url);
}

void BrivoFolderBrowser::OrgFavoriteEx()
{
    fOrgFavorites::OrganizeFavorites(this);
}
