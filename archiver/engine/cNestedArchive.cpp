#include "archiver/engine/cNestedArchive.h"

#include "common/mmFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <ftw.h>
#include <stdio.h>

namespace {

// The private folder (DPXm-…) directly inside temp that holds the file; empty when there is none.
QString privateFolderOf(const QString& file, const QString& tempFolder)
{
    const QString temp = QDir::cleanPath(tempFolder) + u'/';
    const QString path = QDir::cleanPath(file);
    if (!path.startsWith(temp))
        return {};
    const QString inside = path.mid(temp.size());
    const QString first = inside.section(u'/', 0, 0);
    if (!first.startsWith(QLatin1String("DPXm-")) || inside == first)
        return {};
    return temp + first;
}

} // namespace

cNestedArchive::cNestedArchive(QString archive, QString folder)
    : m_archive(std::move(archive)), m_folder(std::move(folder))
{
}

std::unique_ptr<cNestedArchive> cNestedArchive::Adopt(const QString& extractedFile, const QString& tempFolder)
{
    const QString folder = privateFolderOf(extractedFile, tempFolder);
    if (folder.isEmpty() || !QFileInfo(extractedFile).isFile() || !mmFile::IsArchiveFile(extractedFile))
        return nullptr;
    return std::unique_ptr<cNestedArchive>(new cNestedArchive(extractedFile, folder));
}

cNestedArchive::~cNestedArchive()
{
    // Depth first, each name removed as it is: a link goes, never what it leads to.
    ::nftw(QFile::encodeName(m_folder).constData(),
        [](const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }, 16,
        FTW_DEPTH | FTW_PHYS);
}
