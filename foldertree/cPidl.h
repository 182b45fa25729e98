#pragma once

#include "foldertree/cBranchReader.h"
#include "platform/shell/ItemIdList.h"

#include <optional>

// One tree node's item ID lists: absolute from the Desktop, and its own item within its parent;
// and how it was last drawn, once the file system said.
struct cPidl {
    platform::ItemIdList pidlFq;
    platform::ItemIdList PidlRel;
    std::optional<cBranchReader::Look> look;
};
