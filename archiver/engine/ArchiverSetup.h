#pragma once

#include "archiver/engine/ArchiverState.h"

#include <QMap>
#include <QString>
#include <QtGlobal>

// What holds for the whole archiver while the program runs: the kinds the user allowed and
// those found, the font of its windows, and its scratch folder. The archiver object owns it and
// hands it to the windows it opens; what one window or one archive is doing lives in that window.
struct ArchiverSetup {
    qint32 enabledMask = -1;   // the kinds the user allowed
    qint32 availableMask = 0;  // the kinds whose library was found
    qint32 effectiveMask() const { return enabledMask & availableMask; }

    QString fontName;
    quint32 fontHandle = 0;
    QMap<QString, QString> libraryVersions;  // by library file name; empty when absent
    QString tempFolder;                      // always ends in a separator
};
