/*
 * Builds a process-wide map from shell type names to the extensions of each type, each extension
 * followed by "\r\n", taken from every suffix the MIME database lists. After Load, CompleteName
 * uses the map to restore an extension the folder view hid, checking each candidate against the
 * files in the folder.
 */
#include "folderbrowser/cFileTypeTable.h"

#include "common/mmFile.h"
#include "platform/shell/FileTypes.h"

#include <QHash>
#include <QMimeDatabase>
#include <QSet>

namespace {

const QString LineEnd = QStringLiteral("\r\n");

QHash<QString, QString>& table()
{
    static QHash<QString, QString> byTypeName;
    return byTypeName;
}

} // namespace

void cFileTypeTable::Load()
{
    if (IsLoaded())
        return;
    // Each extension goes under one type name only, the one it gets the first time a MIME type
    // lists it.
    QSet<QString> seen;
    const QMimeDatabase db;
    for (const QMimeType& type : db.allMimeTypes()) {
        for (const QString& suffix : type.suffixes()) {
            const QString extension = u'.' + suffix;
            if (seen.contains(extension))
                continue;
            seen.insert(extension);
            // The type the shell gives any file with this extension, as the folder view shows it.
            const QString typeName = platform::FileTypes::typeNameOfPath(QStringLiteral("file") + extension, true);
            if (!typeName.isEmpty())
                table()[typeName] += extension + LineEnd;
        }
    }
}

bool cFileTypeTable::IsLoaded()
{
    // An empty table counts as not loaded, so Load runs again after Clear.
    return !table().isEmpty();
}

void cFileTypeTable::Clear()
{
    table().clear();
}

QString cFileTypeTable::Extensions(const QString& typeName)
{
    return table().value(typeName);
}

QString cFileTypeTable::CompleteName(const QString& folder, QString& name, const QString& typeText)
{
    if (typeText.isEmpty() || typeText == platform::FileTypes::folderTypeName())
        return name;
    const QString base = mmFile::AddTrailingSeparator(folder) + name;
    if (platform::FileTypes::typeNameOfPath(base, false) == typeText)
        return name;
    // Example: name "report" in "/d", with a type whose extensions are ".pdf\r\n". "/d/report.pdf"
    // exists, so name becomes "report.pdf". SkipEmptyParts drops the empty piece after the last
    // "\r\n".
    for (const QString& extension : Extensions(typeText).split(LineEnd, Qt::SkipEmptyParts)) {
        if (mmFile::IsFile(base + extension)) {
            name += extension;
            break;
        }
    }
    return name;
}
