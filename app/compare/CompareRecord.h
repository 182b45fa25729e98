#pragma once

#include <QList>
#include <QString>

// One file found below a compared root.
struct CompareRecord {
    QString RelFolder;     // the file's folder below the root, ending in "/" ("" directly in the root)
    QString Name;
    qint64 Modified = 0;   // last write, whole seconds since 1970 UTC
    quint64 Size = 0;
};

// Moved in memory as plain bytes when a list grows.
Q_DECLARE_TYPEINFO(CompareRecord, Q_RELOCATABLE_TYPE);

using CompareRecords = QList<CompareRecord>;
