/*
 * Selects an item in a panel's folder view after up to two waits: for the panel to reach the
 * folder (NotifyURL) and for its model to finish loading (loaded). Each wait is a single-shot
 * connection whose lambda checks a QPointer, so a panel deleted meanwhile is left alone. select
 * ends the chain, and an item that is no longer listed leaves the selection as it was.
 */
#include "app/find/cPanelReveal.h"

#include "folderbrowser/BrivoFolderBrowser.h"
#include "platform/browser/ShellFolderView.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTreeView>

void cPanelReveal::Reveal(BrivoFolderBrowser* panel, const QString& folder, const QString& name)
{
    if (!panel)
        return;
    const platform::ShellFolderModel& model = panel->folderView()->model();
    // Navigation is skipped only when both the panel's URL and its model already name the folder.
    if (panel->SelFolder_URL() == folder && model.folderPath() == folder) {
        selectWhenListed(panel, name);
        return;
    }
    QPointer<BrivoFolderBrowser> guard(panel);
    // The connection is made before NavigateTV, so a notification sent during that call is still
    // caught. It disconnects after its first call.
    QObject::connect(panel, &BrivoFolderBrowser::NotifyURL, panel, [guard, folder, name](const QString& url) {
        if (guard && url == folder)
            selectWhenListed(guard, name);
    }, Qt::SingleShotConnection);
    panel->NavigateTV(folder);
}

void cPanelReveal::selectWhenListed(BrivoFolderBrowser* panel, const QString& name)
{
    platform::ShellFolderModel& model = panel->folderView()->model();
    if (!model.isLoading()) {
        select(panel, name);
        return;
    }
    QPointer<BrivoFolderBrowser> guard(panel);
    QObject::connect(&model, &platform::ShellFolderModel::loaded, panel, [guard, name] {
        if (guard)
            select(guard, name);
    }, Qt::SingleShotConnection);
}

void cPanelReveal::select(BrivoFolderBrowser* panel, const QString& name)
{
    platform::ShellFolderView& view = *panel->folderView();
    const int row = view.model().rowOfName(name);
    if (row < 0)
        return;
    // ClearAndSelect with Rows replaces any selection with the whole row and makes that row
    // current.
    view.detailsView()->selectionModel()->setCurrentIndex(view.model().index(row, 0),
                                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view.scrollToRow(row);
    view.itemView()->setFocus();
}
