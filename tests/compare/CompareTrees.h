#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace duopane::test {

// A moment well in the past that every tree's times are counted from.
constexpr qint64 T0 = 1600000000;

struct TreeFile {
    QString path;           // below the root, "/" between folders
    qint64 modified = T0;   // seconds since 1970 UTC
    QByteArray content = "x";
    long nanoseconds = 0;
};

// Writes the files below root (made empty first) and gives each its time.
void makeTree(const QString& root, const QList<TreeFile>& files);
void setModified(const QString& path, qint64 seconds, long nanoseconds = 0);
QByteArray fileContent(const QString& path);
// Makes a folder unreadable, also for a test that runs as root (which would read it anyway):
// the process gives up the right to override file permissions.
void denyReading(const QString& folder);
void allowReading(const QString& folder);

} // namespace duopane::test
