#pragma once

#include <QString>
#include <QtGlobal>

// The archive one window works on: the file, its kind, the folder that goes with it (the base of
// the items to pack, or the target of an extraction), the names chosen, and the scratch folder its
// list files and private folders go to. Every window that browses, packs or unpacks keeps its own;
// a value, so work on a worker takes a copy.
struct cArchiveSession {
    QString archive;
    qint32 kind = 0;     // the unpacker bit, 0 when none
    QString folder;      // base of the items to pack, or target of an extraction
    QString fileList;    // names separated by CR LF
    QString tempFolder;  // with a trailing separator
};
