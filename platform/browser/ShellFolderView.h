#pragma once

#include "platform/browser/ShellFolderModel.h"

#include <QStackedWidget>
#include <QTimer>

class QAbstractItemView;
class QLabel;
class QListView;
class QTreeView;

namespace platform {

class FolderCellDelegate;

// The folder view: one folder's items in five styles (0 large icons, 1 details, 2 small icons,
// 3 list, 4 thumbnails) over one model and one selection, so a style change keeps both. Hosts add
// their own behaviour (keys, clicks, menus) with event filters on itemView() and its viewport.
class ShellFolderView : public QStackedWidget {
    Q_OBJECT
public:
    explicit ShellFolderView(QWidget* parent = nullptr);

    ShellFolderModel& model() { return m_model; }
    const ShellFolderModel& model() const { return m_model; }
    void setFolder(const ItemIdList& folder);

    int viewStyle() const { return m_style; }
    void setViewStyle(int style);
    QAbstractItemView* itemView() const;
    QTreeView* detailsView() const { return m_details; }
    QListView* iconView() const { return m_icons; }

    // Rows in view order.
    QList<int> selectedRows() const;
    int selectedCount() const;
    bool isSelected(int row) const;
    void setSelected(int row, bool selected);
    // The row under a point of itemView()'s viewport, -1 on empty space.
    int rowAt(const QPoint& viewportPos) const;
    void scrollToRow(int row);

    // "Reading..." over the view while its host waits for the file system to say what an address
    // is; it also shows by itself while a folder is read and no row has come yet.
    void setWaiting(bool waiting);
    bool isWaiting() const { return m_waiting; }

    int nameColumnWidth() const;
    void setNameColumnWidth(int width);
    void setLook(const QFont& font, const QColor& background, const QColor& text);

signals:
    // The selection or the rows changed: what the shell view's notifications told its host.
    void contentsChanged();
    // "12 KB": the size of the selected files, or of every file when nothing is selected.
    void sizeTextChanged(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyStyle();
    void reportSize();
    void reportSizeSoon();
    void showReading();

    ShellFolderModel m_model;
    QTreeView* m_details = nullptr;
    QListView* m_icons = nullptr;
    FolderCellDelegate* m_cells = nullptr;
    int m_style = 3;
    QLabel* m_reading = nullptr;   // lblReading
    QTimer m_readingDelay;         // a folder read at once never shows it
    QTimer m_sizeReport;
    bool m_waiting = false;
};

} // namespace platform
