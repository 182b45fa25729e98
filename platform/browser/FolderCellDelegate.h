#pragma once

#include <QStyledItemDelegate>

class QListView;

namespace platform {

// The one item size of the icon and list styles. The view measures a single item and gives its
// size to all, so that a folder of 100,000 items is not laid out item by item; left to itself it
// measures whichever row comes last, and a short name there cut every longer one. Icons get the
// whole grid cell; the list styles get the width of the widest name, measured once per name as
// the rows arrive.
class FolderCellDelegate : public QStyledItemDelegate {
public:
    explicit FolderCellDelegate(QListView* view);

    // After a style or font change: the widest name is measured again when a list style shows.
    void remeasure();

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    bool listStyle() const;
    void measure(int first, int last);

    QListView* m_view;
    QString m_widestName;
    int m_widestWidth = 0;
    bool m_measured = false;
};

} // namespace platform
