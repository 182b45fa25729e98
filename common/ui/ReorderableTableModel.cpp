/*
 * Moves the persistent indexes to their rows' new places after moveRows, so selections follow the
 * rows.
 */
#include "common/ui/ReorderableTableModel.h"

void ReorderableTableModel::followRows(const QList<int>& placeOf)
{
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after.append(index.isValid() ? this->index(placeOf[index.row()], index.column()) : index);
    changePersistentIndexList(before, after);
}
