#pragma once

#include <QString>
#include <QStringList>

// The drive roots the Select Folder menu offers (mount points with a trailing "/", "/" first, in
// the mount table's order) and how many of them are optical drives. One list for every panel of the
// process: the menu fills it, next-drive walks it.
class cDriveList {
public:
    static QStringList Roots();
    static int CdRomCount();
    static void Add(const QString& root, bool cdRom);
    // Empties the list and sets the count to 0.
    static void Clear();

    // The folder to enter on a drive: the current folder when it lies on that drive (the folder
    // last visited there), otherwise the drive's root.
    static QString FolderToEnter(const QString& root);
    // A panel showed this folder: it becomes the folder to enter on its drive.
    static void Visited(const QString& folder);
};
