/*
 * A tree node that keeps its key under KeyRole in column 0 and draws its column-0 picture from the
 * image list of the tree that holds it, found through KeyedPictureSource.
 */
#include "common/ui/KeyedTreeNode.h"

#include "common/ui/KeyedImageList.h"
#include "common/ui/KeyedPictureSource.h"

KeyedTreeNode::KeyedTreeNode(const QString& key, const QString& text)
    : QTreeWidgetItem(UserType)
{
    setText(0, text);
    setData(0, KeyRole, key);
}

QVariant KeyedTreeNode::data(int column, int role) const
{
    if (column != 0 || role != Qt::DecorationRole)
        return QTreeWidgetItem::data(column, role);
    const auto* tree = dynamic_cast<const KeyedPictureSource*>(treeWidget());
    const KeyedImageList* pictures = tree ? tree->ImageList() : nullptr;
    // Outside a tree that offers pictures, or without a list, the node shows whatever decoration
    // was set on it.
    if (!pictures)
        return QTreeWidgetItem::data(column, role);
    const QString expanded = ExpandedImage();
    // The expanded picture is used only while the node is expanded and has one.
    const QString key = isExpanded() && !expanded.isEmpty() ? expanded : Image();
    // Bits 8 to 11 of State select the overlay: State 0x300 gives overlay 3.
    const QIcon icon = pictures->Picture(key, int((State() & 0xF00) >> 8));
    return icon.isNull() ? QTreeWidgetItem::data(column, role) : QVariant(icon);
}
