/*
 * Static helpers that ask the shell namespace about tree nodes without touching any widget. They
 * read a folder's subfolders, sorted and named, and probe a node's icons and attributes. They also
 * decide from its file-system path whether that work may block. The tree calls MayHang to choose a
 * thread, then Read for a branch, then LookOf per child, with Assumed standing in until a look
 * arrives.
 */
#include "foldertree/cBranchReader.h"

#include "platform/core/MountTable.h"
#include "platform/shell/FileTypes.h"
#include "platform/shell/ShellNamespace.h"
#include "platform/shell/ShellTypes.h"
#include "platform/shell/SystemImageIndex.h"

using namespace platform;

namespace {

constexpr quint32 BranchFlags = SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN;   // 160

// Any text holding "A:" or "B:" anywhere counts, so a node named "Floppy (A:)" matches.
bool isFloppy(const QString& text)
{
    return text.contains(QLatin1String("A:")) || text.contains(QLatin1String("B:"));
}

} // namespace

bool cBranchReader::MayHang(const ItemIdList& pidl)
{
    // Items with no file-system path, such as virtual folders, give an empty path and are never
    // held to hang.
    const QString path = ShellNamespace::path(pidl);
    return !path.isEmpty() && platform::MayHang(path);
}

QList<cBranchReader::Child> cBranchReader::Read(const ItemIdList& folder)
{
    QList<ItemIdList> children = ShellNamespace::enumerate(folder, BranchFlags);
    ShellNamespace::sortChildren(folder, children);
    QList<Child> result;
    result.reserve(children.size());
    for (const ItemIdList& rel : std::as_const(children)) {
        // The absolute list is the folder's list joined with the child's relative item; the name
        // is filled just below from that absolute list.
        Child child{ItemIdList::join(folder, rel), rel, {}};
        child.name = ShellNamespace::displayName(child.pidlFq, SHGDN_INFOLDER);
        result.append(child);
    }
    return result;
}

cBranchReader::Look cBranchReader::LookOf(const ItemIdList& pidlFq, const QString& name)
{
    Look look;
    look.icon = FileTypes::iconIndex(pidlFq);
    // Passing true asks for the icon shown while the node is open.
    look.openIcon = FileTypes::iconIndex(pidlFq, true);
    // Floppy drives are never touched just to draw them.
    look.attr = isFloppy(name) ? quint32(SFGAO_FOLDER | SFGAO_HASSUBFOLDER)
                               : ShellNamespace::attributes(pidlFq, SFGAO_FOLDER | SFGAO_SHARE | SFGAO_HASSUBFOLDER);
    return look;
}

cBranchReader::Look cBranchReader::Assumed()
{
    return {SFGAO_FOLDER | SFGAO_HASSUBFOLDER, SystemImageIndex::Folder, SystemImageIndex::FolderOpen};
}

quint32 cBranchReader::Attributes(const ItemIdList& pidl)
{
    // Volumes are described from the mount table, which never waits.
    if (!MayHang(pidl) || pidl.last().kind == ItemKind::Volume)
        return ShellNamespace::attributes(pidl);
    // Any other item on a path that may hang gets this fixed ordinary-folder set without the shell
    // being asked.
    return SFGAO_FOLDER | SFGAO_HASSUBFOLDER | SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR | SFGAO_STORAGE
        | SFGAO_DROPTARGET | SFGAO_CANCOPY | SFGAO_CANMOVE | SFGAO_CANLINK | SFGAO_CANRENAME | SFGAO_CANDELETE
        | SFGAO_HASPROPSHEET;
}
