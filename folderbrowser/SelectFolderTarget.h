#pragma once

#include <QString>

// What the Select Folder menu needs of its panel when the user picks an item.
struct SelectFolderTarget {
    // Opens an address as the panel's NavigateTV does.
    virtual void NavigateTV(const QString& address) = 0;
    // Selects a folder in the panel's tree by its hierarchy text; the tree's selection brings the
    // panel there.
    virtual void SelectByHier(const QString& hierarchyText) = 0;
    virtual ~SelectFolderTarget() = default;
};
