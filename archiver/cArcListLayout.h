#pragma once

#include <QObject>

class QAbstractItemModel;
class QListView;
class QSplitter;
class QStackedWidget;
class QTreeView;

// How the archive browser shows its members: the view style (large icons, small icons, list,
// details) and the list's share of the height above the tree.
class cArcListLayout : public QObject {
    Q_OBJECT
public:
    cArcListLayout(QStackedWidget* views, QTreeView* details, QListView* icons, QSplitter* splitter,
        QWidget* tree);

    // 0 large icons, 1 small icons, 2 list, 3 details.
    void SetStyle(int style);
    int Style() const;
    // The list gets its share of the height, the tree the rest.
    void ApplyShare();

private:
    void splitterMoved();

    QStackedWidget* m_views;
    QTreeView* m_details;
    QListView* m_icons;
    QSplitter* m_splitter;
    QWidget* m_tree;
    int m_share = 50;
};
