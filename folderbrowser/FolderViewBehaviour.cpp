/*
 * Gives the folder view's detail and icon views their keyboard, mouse, context menu and drop
 * behaviour by filtering their events and turning them into calls on the FolderViewHost panel. The
 * constructor installs the filters and links content changes to the panel's status timer and
 * dropped files to onDrop. eventFilter sends each event kind to a handler, whose return value
 * decides whether the view still gets the event. Item verbs go through ShellItemMenu on the
 * model's folder, and copy or move from drops through mmFileOper, each followed by ShellNotify
 * when something was done.
 */
#include "folderbrowser/FolderViewBehaviour.h"

#include "folderbrowser/FolderViewHost.h"

#include "common/mmFile.h"
#include "common/mmFileOper.h"
#include "common/ui/ShellItemMenu.h"
#include "platform/browser/ShellFolderView.h"
#include "platform/shell/ShellTypes.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeView>

using platform::ItemIdList;

FolderViewBehaviour::FolderViewBehaviour(FolderViewHost& panel)
    : QObject(panel.hostWidget()), m_panel(panel), m_view(*panel.folderView())
{
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(m_view.detailsView()),
                                    static_cast<QAbstractItemView*>(m_view.iconView())}) {
        // Keys and focus reach the view itself, but mouse events go to its viewport, so both need
        // the filter.
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        // The default policy makes the views send ContextMenu events, which the filter then
        // handles.
        view->setContextMenuPolicy(Qt::DefaultContextMenu);
    }
    connect(&m_view, &platform::ShellFolderView::contentsChanged, this, [this] { m_panel.FireStatus(); });
    connect(&m_view.model(), &platform::ShellFolderModel::filesDropped, this, &FolderViewBehaviour::onDrop);
}

bool FolderViewBehaviour::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        return onKey(static_cast<QKeyEvent*>(event));
    case QEvent::MouseButtonPress:
        return onPress(static_cast<QMouseEvent*>(event));
    case QEvent::MouseButtonDblClick:
        return onDoubleClick(static_cast<QMouseEvent*>(event));
    case QEvent::ContextMenu: {
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        // The event may come from the view or its viewport; for the viewport, the view is its
        // parent.
        auto* view = qobject_cast<QAbstractItemView*>(watched) ? static_cast<QAbstractItemView*>(watched)
                                                                : qobject_cast<QAbstractItemView*>(watched->parent());
        if (!view)
            return false;
        // A position given to the view is brought into viewport coordinates before rowAt looks it
        // up.
        const QPoint at = watched == view ? view->viewport()->mapFrom(view, menuEvent->pos()) : menuEvent->pos();
        const int row = m_view.rowAt(at);
        if (row >= 0)
            showItemMenu(row, menuEvent->globalPos());
        else
            showBackgroundMenu(menuEvent->globalPos());
        // The event is consumed whether or not a menu was chosen.
        return true;
    }
    case QEvent::FocusIn:
        m_panel.ThisGotFocus();
        // Returning false lets the view handle focus as usual.
        return false;
    default:
        return false;
    }
}

bool FolderViewBehaviour::onKey(QKeyEvent* event)
{
    // Only Ctrl, Shift and Alt count, so Ctrl+C matches while Ctrl+Shift+C does not, and keypad or
    // other modifiers are ignored.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    switch (event->key()) {
    case Qt::Key_Backspace:
        return m_panel.GoUpFromView();
    case Qt::Key_Escape:
        return m_panel.StopReading();
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return openFirstSelected();
    case Qt::Key_F2: {
        const QList<int> rows = m_view.selectedRows();
        if (rows.isEmpty())
            return false;
        m_panel.RenameItem(rows.first());
        return true;
    }
    case Qt::Key_Delete:
        // Delete ignores modifiers; whenever it runs, the key is consumed unless nothing is
        // selected.
        return runVerb(QStringLiteral("delete"));
    case Qt::Key_C:
        return modifiers == Qt::ControlModifier && runVerb(QStringLiteral("copy"));
    case Qt::Key_X:
        return modifiers == Qt::ControlModifier && runVerb(QStringLiteral("cut"));
    case Qt::Key_V:
        return modifiers == Qt::ControlModifier && runVerb(QStringLiteral("paste"));
    default:
        return false;
    }
}

bool FolderViewBehaviour::onPress(QMouseEvent* event)
{
    // In one-click mode a plain left press opens; with Shift or Ctrl held the view selects as
    // usual.
    if (event->button() != Qt::LeftButton || m_panel.OpenOneClick() == 0
        || (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)))
        return false;
    const int row = m_view.rowAt(event->position().toPoint());
    // A press on empty space goes up a level, e.g. a click below the last row.
    return row >= 0 ? m_panel.OpenItem(row) : m_panel.GoUpFromView();
}

bool FolderViewBehaviour::onDoubleClick(QMouseEvent* event)
{
    // Double-clicks act only in two-click mode, so one click in one-click mode never opens twice.
    if (event->button() != Qt::LeftButton || m_panel.OpenOneClick() != 0)
        return false;
    // The item under the pointer is the one the user means, whatever the first click selected.
    const int row = m_view.rowAt(event->position().toPoint());
    return row < 0 ? m_panel.GoUpFromView() : m_panel.OpenItem(row);
}

bool FolderViewBehaviour::openFirstSelected()
{
    const QList<int> rows = m_view.selectedRows();
    // Only the first selected row is opened; with none the key passes on to the view.
    return !rows.isEmpty() && m_panel.OpenItem(rows.first());
}

bool FolderViewBehaviour::runVerb(const QString& verb)
{
    QList<ItemIdList> items;
    for (int row : m_view.selectedRows())
        items.append(m_view.model().itemIdList(row).single(-1));
    // Paste acts on the folder, so it runs with no selection; other verbs need at least one item.
    if (items.isEmpty() && verb != u"paste")
        return false;
    ShellItemMenu menu(m_view.model().folder(), items);
    const bool done = menu.invoke(verb);
    if (done)
        m_panel.ShellNotify();
    // The key is consumed even when the verb failed; ShellNotify runs only when it succeeded.
    return true;
}

void FolderViewBehaviour::showItemMenu(int row, const QPoint& globalPos)
{
    // Right-clicking an unselected row replaces the selection with it; on a selected row the whole
    // selection is kept.
    if (!m_view.isSelected(row)) {
        m_view.detailsView()->selectionModel()->clearSelection();
        m_view.setSelected(row, true);
    }
    // The clicked item first, then the rest of the selection in view order.
    QList<ItemIdList> items{m_view.model().itemIdList(row).single(-1)};
    for (int other : m_view.selectedRows()) {
        if (other != row)
            items.append(m_view.model().itemIdList(other).single(-1));
    }
    ShellItemMenu menu(m_view.model().folder(), items, m_panel.hostWidget());
    const QAction* chosen = menu.exec(globalPos);
    if (!chosen)
        return;
    // The chosen action's data carries the shell verb to run.
    const QString verb = chosen->data().toString();
    // Renaming a file goes through the panel's rename dialog.
    if (verb == u"rename" && !m_view.model().folderPath().isEmpty())
        m_panel.RenameItem(row);
    else if (menu.invoke(verb))
        m_panel.ShellNotify();
}

void FolderViewBehaviour::showBackgroundMenu(const QPoint& globalPos)
{
    QMenu menu(m_panel.hostWidget());
    QMenu* viewMenu = menu.addMenu(QStringLiteral("&View"));
    // The order matches style indexes 0–4, which are stored in each action's data and read back
    // when chosen.
    static const char* const styles[] = {"Lar&ge Icons", "&Details", "S&mall Icons", "&List", "&Thumbnails"};
    auto* group = new QActionGroup(viewMenu);
    for (int style = 0; style < 5; ++style) {
        QAction* action = viewMenu->addAction(QString::fromLatin1(styles[style]));
        action->setCheckable(true);
        action->setChecked(m_view.viewStyle() == style);
        action->setData(style);
        group->addAction(action);
    }
    QAction* refresh = menu.addAction(QStringLiteral("R&efresh"));
    menu.addSeparator();
    // A menu with no items is built only to ask whether the folder currently offers paste.
    ShellItemMenu paste(m_view.model().folder(), {});
    QAction* pasteAction = menu.addAction(QStringLiteral("&Paste"));
    // Paste and New Folder are enabled only in folders with a file-system path.
    pasteAction->setEnabled(paste.verbs().contains(QStringLiteral("paste")) && !m_view.model().folderPath().isEmpty());
    QAction* newFolder = menu.addAction(QStringLiteral("&New Folder"));
    newFolder->setEnabled(!m_view.model().folderPath().isEmpty());
    const QAction* chosen = menu.exec(globalPos);
    if (!chosen)
        return;
    if (chosen == refresh) {
        m_panel.Refresh();
    } else if (chosen == pasteAction) {
        runVerb(QStringLiteral("paste"));
    } else if (chosen == newFolder) {
        m_panel.NewFolderHere();
    } else {
        // Only the style actions remain here, so their data is a valid style index.
        m_panel.ChooseViewStyle(chosen->data().toInt());
    }
}

void FolderViewBehaviour::onDrop(const QStringList& paths, const QString& targetFolder, Qt::DropAction action,
                                 bool sourceAsks)
{
    if (paths.isEmpty())
        return;
    // The shell's operations take names relative to one source folder.
    const QString source = mmFile::ParentPart(paths.first());
    QString items;
    for (const QString& path : paths) {
        // Only paths in the first path's folder are kept: "/a/x", "/a/y" and "/b/z" give
        // "x\r\ny\r\n", and "/b/z" is skipped.
        if (mmFile::ParentPart(path) == source)
            items += mmFile::LastPart(path) + QStringLiteral("\r\n");
    }
    QString target = targetFolder;
    // A drop into the folder the items came from does nothing.
    if (mmFile::AddTrailingSeparator(source) == mmFile::AddTrailingSeparator(target))
        return;
    if (sourceAsks) {
        // Its window's own question names what the list names, and this folder.
        const QString nulItems = QString(items).replace(QStringLiteral("\r\n"), QString(QChar(0)));
        constexpr quint16 silent = platform::FOF_NOCONFIRMATION | platform::FOF_NOCONFIRMMKDIR | platform::FOF_SILENT;
        mmFileOper::ShellCopy(m_panel.hostWidget(), source, target, nulItems, silent);
    } else if (action == Qt::MoveAction) {
        mmFileOper::ConfirmMoveItems(m_panel.hostWidget(), source, target, items);
    } else {
        mmFileOper::ConfirmCopyItems(m_panel.hostWidget(), source, target, items);
    }
    // Notifies after any of the three branches, whether or not the operation completed.
    m_panel.ShellNotify();
}
