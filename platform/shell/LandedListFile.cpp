/*
 * Works out whether a list file a window handed over has landed in a folder, undoes that landing,
 * and returns the folder. TakeBack drops trailing slashes from the event's path and requires a
 * regular file with the list file's name that lies outside tempFolder and outside any trash, as
 * InTrash judges it. If the list file still exists, the landed file is a copy and is removed once
 * its bytes match. Otherwise the file was moved out and is put back. AsksOnLanding only tests drag
 * data for one MIME format.
 */
#include "platform/shell/LandedListFile.h"

#include "platform/core/FileName.h"
#include "platform/shell/Trash.h"

#include <QDir>
#include <QFile>
#include <QMimeData>

#include <algorithm>
#include <QFileInfo>

namespace platform {

namespace {

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file gives empty bytes, which TakeBack treats as no match.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString withSlash(const QString& folder)
{
    // Makes prefix tests match whole folders: "/tmp/a" becomes "/tmp/a/", so "/tmp/ab/x" is not
    // taken to lie in it.
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

bool LandedListFile::AsksOnLanding(const QMimeData* data)
{
    return data && data->hasFormat(QString::fromLatin1(AsksOnLandingFormat));
}

bool LandedListFile::InTrash(const QString& path)
{
    const QString home = DecodeFileName(Trash::homeTrash());
    if (!home.isEmpty() && QDir::cleanPath(path).startsWith(withSlash(QDir::cleanPath(home))))
        return true;
    // Example: "/media/x/.Trash-1000/files/f" has the component ".Trash-1000", which matches the
    // second test.
    const QStringList parts = QDir::cleanPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return std::any_of(parts.begin(), parts.end(), [](const QString& part) {
        return part == QLatin1String(".Trash") || part.startsWith(QLatin1String(".Trash-"));
    });
}

std::optional<QString> LandedListFile::TakeBack(const QString& listFile, const QString& tempFolder, const ItemIdList& pidl,
                                                const QString& path)
{
    if (listFile.isEmpty() || pidl.isNull())
        return std::nullopt;
    QString landed = path;
    // Keeps a lone "/" so the path never becomes empty while slashes are dropped.
    while (landed.size() > 1 && landed.endsWith(QLatin1Char('/')))
        landed.chop(1);
    const QFileInfo copy(landed);
    // The name is compared without case, and only a regular file counts.
    if (landed.isEmpty() || copy.fileName().compare(QFileInfo(listFile).fileName(), Qt::CaseInsensitive) != 0
        || !copy.isFile() || InTrash(landed) || QDir::cleanPath(landed).startsWith(withSlash(QDir::cleanPath(tempFolder))))
        return std::nullopt;
    if (QFileInfo::exists(listFile)) {
        // A copy: it is whole once its bytes are those of the list file.
        const QByteArray original = contentOf(listFile);
        // A copy still being written differs from the original and gives nullopt, so a later event
        // for the same file can take it. An empty list file is never matched.
        if (original.isEmpty() || contentOf(landed) != original || !QFile::remove(landed))
            return std::nullopt;
        return copy.absolutePath();
    }
    // Moved out whole (a move removes its source last): it goes back where it came from.
    if (!QFile::rename(landed, listFile) && !(QFile::copy(landed, listFile) && QFile::remove(landed)))
        return std::nullopt;
    return copy.absolutePath();
}

} // namespace platform
