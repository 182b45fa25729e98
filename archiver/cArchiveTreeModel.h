#pragma once

#include <QAbstractItemModel>
#include <QIcon>

class cArchiveIndex;

// The folders of an archive as a tree: the root node carries the archive's file name, every
// other node its last folder name. A node's key is its folder key (KeyRole).
class cArchiveTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role { KeyRole = Qt::UserRole };

    explicit cArchiveTreeModel(QObject* parent = nullptr);

    // Shows the folders of the index (null: an empty tree).
    void SetIndex(const cArchiveIndex* index);
    // Shows the folders the index has gained since, each under its parent.
    void Grow();
    // The node of a folder number, and back.
    QModelIndex IndexOf(int folder) const;
    int FolderOf(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const cArchiveIndex* m_index = nullptr;
    QList<int> m_row;    // each folder's row under its parent
    QList<int> m_shown;  // each folder's children shown
    QIcon m_folder;
};
