#pragma once

#include <QObject>
#include <QPoint>

class FolderViewHost;
class QKeyEvent;
class QMouseEvent;

namespace platform {
class ShellFolderView;
}

// The panel's behaviour in its folder view, attached with event filters: Backspace and Enter,
// the single- and double-click rules, going up on empty space, F2 to the rename dialog, Delete
// and the clipboard keys, the item and background menus, and drops of files.
class FolderViewBehaviour : public QObject {
    Q_OBJECT
public:
    explicit FolderViewBehaviour(FolderViewHost& panel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool onKey(QKeyEvent* event);
    bool onPress(QMouseEvent* event);
    bool onDoubleClick(QMouseEvent* event);
    bool openFirstSelected();
    void showItemMenu(int row, const QPoint& globalPos);
    void showBackgroundMenu(const QPoint& globalPos);
    bool runVerb(const QString& verb);
    void onDrop(const QStringList& paths, const QString& targetFolder, Qt::DropAction action, bool sourceAsks);

    FolderViewHost& m_panel;
    platform::ShellFolderView& m_view;
};
