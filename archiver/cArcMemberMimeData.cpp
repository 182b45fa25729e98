/*
 * Offers extracted member files in three formats. The list file's path goes out as UTF-8 under
 * ListFileFormat. The desktop's file list formats are built from m_paths by ClipboardFileList on
 * each request.
 */
#include "archiver/cArcMemberMimeData.h"

#include "platform/shell/ClipboardFileList.h"

#include <memory>

cArcMemberMimeData::cArcMemberMimeData(const QStringList& paths, const QString& listFile)
    : m_paths(paths)
    , m_listFile(listFile)
{
}

QStringList cArcMemberMimeData::formats() const
{
    return {QStringLiteral("text/uri-list"), QStringLiteral("x-special/gnome-copied-files"),
        QString::fromLatin1(ListFileFormat)};
}

bool cArcMemberMimeData::hasFormat(const QString& mimeType) const
{
    return formats().contains(mimeType);
}

QVariant cArcMemberMimeData::retrieveData(const QString& mimeType, QMetaType type) const
{
    Q_UNUSED(type)
    if (mimeType == QLatin1String(ListFileFormat))
        return m_listFile.toUtf8();
    if (!hasFormat(mimeType))
        return {};
    // The desktop's file list formats, made the one way the clipboard makes them.
    const std::unique_ptr<QMimeData> files(platform::ClipboardFileList::toMimeData(m_paths));
    return files->data(mimeType);
}
