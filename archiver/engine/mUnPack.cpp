/*
 * Builds the CR LF name lists shared by the browser, the packers and the extraction, writes them
 * to temp list files, and hands extractions to the unpacker driver of an archive kind.
 */
#include "archiver/engine/mUnPack.h"

#include "archiver/engine/ArcError.h"
#include "platform/archivers/ArchiverApi.h"
#include "archiver/engine/ArchiverDrivers.h"
#include "common/mmFile.h"

#include <QFileInfo>

namespace mUnPack {

namespace {

QStringList lines(const QString& list)
{
    // Splitting keeps empty parts, so a list ending in CR LF yields a final empty line, which the
    // callers here skip.
    return list.split(QStringLiteral("\r\n"));
}

} // namespace

QString WriteListFile(const QString& tempFolder, const QString& text)
{
    const QString path = mmFile::TempFileName(tempFolder, QStringLiteral("DPX"));
    // A temp file that cannot be named or written gives an empty path, which the callers treat as
    // a temp-file error.
    if (path.isEmpty() || !mmFile::WriteTextFile(path, text))
        return QString();
    return path;
}

QString SelectionList(const QStringList& keys)
{
    QString list;
    for (QString key : keys) {
        if (key.startsWith(u'\\'))
            key.remove(0, 1);
        if (key.endsWith(u'\\'))
            key += QStringLiteral("*.*");
        list += mmFile::QuoteIfSpaced(key) + QStringLiteral("\r\n");
    }
    return list.replace(u'\\', u'/');
}

QString ReorderList(const QString& list)
{
    QString plain, wild;
    for (const QString& line : lines(list)) {
        if (line.isEmpty())
            continue;
        (line.contains(QStringLiteral("*.*")) ? wild : plain) += line + QStringLiteral("\r\n");
    }
    return plain + wild;
}

QString PackingList(const QString& base, const QString& list, const QString& folderSuffix)
{
    const QString folder = mmFile::AddTrailingSeparator(base);
    QStringList kept;
    for (const QString& line : lines(list)) {
        // A name on disk may start or end with a space: trimmed, it could name another file.
        const QString name = QFileInfo::exists(folder + line) ? line : line.trimmed();
        if (name.isEmpty())
            continue;
        // A name that is neither a folder nor a file under base, or is empty after trimming, is
        // dropped. A folder gets folderSuffix before it is quoted.
        if (mmFile::IsFolder(folder + name))
            kept << mmFile::QuoteIfSpaced(name + folderSuffix);
        else if (mmFile::IsFile(folder + name))
            kept << mmFile::QuoteIfSpaced(name);
    }
    return kept.join(QStringLiteral("\r\n"));
}

common::Status RunExtraction(qint32 kind, const QString& command, const QString& archive, const QString& target,
    const QString& list, ArcRunUi* ui)
{
    std::unique_ptr<cUnpacker> driver = CreateUnpacker(kind);
    // A kind with no unpacker gives Unsupported, naming the archive.
    if (!driver)
        return common::Error {arcerr::Unsupported, archive};
    return driver->Extract(command, archive, target, list, ui);
}

} // namespace mUnPack
