#pragma once

#include "platform/shell/ItemIdList.h"

#include <QList>
#include <QString>

// What the folder tree learns from the file system about its nodes, found in one place so that it
// can be done off the window's thread: the looks of nodes always, the branches of folders on shares
// that may hang.
class cBranchReader {
public:
    // What drawing a node needs: its attributes (folder, shared, has subfolders) and pictures.
    struct Look {
        quint32 attr = 0;
        int icon = 0;
        int openIcon = 0;
    };
    struct Child {
        platform::ItemIdList pidlFq;
        platform::ItemIdList rel;
        QString name;
    };

    // Whether reading the folder (or probing the item) must be kept off the window's thread.
    static bool MayHang(const platform::ItemIdList& pidl);
    // The subfolders of a folder in the shell's order, hidden ones included; their looks are asked
    // for apart, off the window's thread, as telling whether a folder has subfolders reads it.
    static QList<Child> Read(const platform::ItemIdList& folder);
    // name: the node's text; floppy drives are never touched, only drawn.
    static Look LookOf(const platform::ItemIdList& pidlFq, const QString& name);
    // The look of a node not probed yet: a folder that may hold others.
    static Look Assumed();
    // The shell attributes of a folder node; a folder on a share that may hang is taken for an
    // ordinary folder rather than asked.
    static quint32 Attributes(const platform::ItemIdList& pidl);
};
