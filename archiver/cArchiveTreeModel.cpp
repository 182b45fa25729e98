/*
 * Presents the index's folders as a one-column tree with a single top-level row, folder 0, and
 * with each node's folder number as its internal id. SetIndex records each folder's row under its
 * parent and how many children are shown. Grow appends the folders the index has gained since and
 * inserts their rows. index, parent and rowCount read only those two lists, so a child the index
 * lists but the model has not yet counted stays hidden.
 */
#include "archiver/cArchiveTreeModel.h"

#include "archiver/engine/cArchiveIndex.h"
#include "platform/shell/SystemImageIndex.h"
#include "platform/ui/shell/SystemImageList.h"

cArchiveTreeModel::cArchiveTreeModel(QObject* parent)
    : QAbstractItemModel(parent)
{
    // The closed folder picture, with the open one for a selected or expanded node.
    m_folder.addPixmap(platform::SystemImageList::pixmap(platform::SystemImageIndex::Folder, true));
    m_folder.addPixmap(platform::SystemImageList::pixmap(platform::SystemImageIndex::FolderOpen, true),
        QIcon::Selected);
    m_folder.addPixmap(platform::SystemImageList::pixmap(platform::SystemImageIndex::FolderOpen, true),
        QIcon::Normal, QIcon::On);
}

void cArchiveTreeModel::SetIndex(const cArchiveIndex* index)
{
    beginResetModel();
    m_index = index;
    // Both lists are emptied before they are rebuilt, so a null index leaves a tree with no rows.
    m_row.clear();
    m_shown.clear();
    if (index) {
        m_row.resize(index->folderCount());
        m_shown.resize(index->folderCount());
        for (int f = 0; f < index->folderCount(); ++f) {
            const QList<int>& children = index->folder(f).children;
            m_shown[f] = int(children.size());
            for (int r = 0; r < children.size(); ++r)
                m_row[children[r]] = r;
        }
    }
    endResetModel();
}

void cArchiveTreeModel::Grow()
{
    if (!m_index)
        return;
    // New folders are numbered after their parents, in the order their parents list them.
    for (int f = int(m_row.size()); f < m_index->folderCount(); ++f) {
        const int parent = m_index->folder(f).parent;
        // The new folder goes after the children already shown: a parent showing 3 children gets
        // it at row 3.
        const int row = m_shown[parent];
        beginInsertRows(IndexOf(parent), row, row);
        m_row << row;
        m_shown << 0;
        // The parent's count grows inside the insert, so index and rowCount already see the new
        // row when endInsertRows notifies views.
        ++m_shown[parent];
        endInsertRows();
    }
}

QModelIndex cArchiveTreeModel::IndexOf(int folder) const
{
    if (!m_index || folder < 0 || folder >= m_index->folderCount())
        return {};
    // The folder number travels as the internal id, which FolderOf reads back.
    return createIndex(m_row[folder], 0, quintptr(folder));
}

int cArchiveTreeModel::FolderOf(const QModelIndex& index) const
{
    return index.isValid() ? int(index.internalId()) : -1;
}

QModelIndex cArchiveTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!m_index || column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row == 0 ? createIndex(0, 0, quintptr(0)) : QModelIndex();
    const int folder = FolderOf(parent);
    // value gives 0 for an unknown folder, so no row exists under it. Children past the shown
    // count are left out until Grow counts them.
    return row < m_shown.value(folder) ? createIndex(row, 0, quintptr(m_index->folder(folder).children[row]))
                                       : QModelIndex();
}

QModelIndex cArchiveTreeModel::parent(const QModelIndex& child) const
{
    if (!m_index || !child.isValid())
        return {};
    // IndexOf gives an invalid index for a parent number out of range, and that makes the node
    // top-level.
    return IndexOf(m_index->folder(FolderOf(child)).parent);
}

int cArchiveTreeModel::rowCount(const QModelIndex& parent) const
{
    if (!m_index)
        return 0;
    if (!parent.isValid())
        return 1;
    // Nodes in any column but the first have no children.
    return parent.column() == 0 ? m_shown.value(FolderOf(parent)) : 0;
}

int cArchiveTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant cArchiveTreeModel::data(const QModelIndex& index, int role) const
{
    if (!m_index || !index.isValid())
        return {};
    const cArchiveIndex::Folder& folder = m_index->folder(FolderOf(index));
    switch (role) {
    case Qt::DisplayRole: return folder.text;
    case Qt::DecorationRole: return m_folder;
    case KeyRole: return folder.key;
    default: return {};
    }
}
