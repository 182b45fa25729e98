/*
 * Edits a browsed ZIP or LHA archive. ZIP deletions and additions go through mZip::run with the
 * progress ui. LHA ones build a CR LF list of names, write it to a temp list file and run the LHA
 * library on its command plus " @" and that file through RunListCommand. Any other kind gives
 * arcerr::Unsupported.
 */
#include "archiver/engine/mArcEdit.h"

#include "archiver/engine/ArcError.h"
#include "platform/archivers/ArchiverApi.h"
#include "archiver/engine/ArchiverDrivers.h"
#include "archiver/engine/ArchiverState.h"
#include "archiver/engine/mUnPack.h"
#include "archiver/engine/mZip.h"
#include "common/mmFile.h"

#include <QFile>

namespace mArcEdit {

common::Status RunListCommand(qint32 kind, const QString& tempFolder, const QString& command, const QString& lines)
{
    auto driver = CreateArchiverDriver(kind);
    // A kind with no driver gives Unsupported, naming the command.
    if (!driver)
        return common::Error {arcerr::Unsupported, command};
    const QString listFile = mUnPack::WriteListFile(tempFolder, lines);
    if (listFile.isEmpty())
        return common::Error {arcerr::TempFile, tempFolder};
    // Both modes are set before the command line is given, and the return code read below belongs
    // to that command line.
    driver->setCursorMode(false);
    driver->setBackGroundMode(true);
    driver->setCommandLine(command + QStringLiteral(" @") + listFile);
    // The list file is removed before the code is checked, so it goes on failure as well as on
    // success. A nonzero code is passed on as the error code together with the command.
    QFile::remove(listFile);
    if (driver->ReturnCode() != 0)
        return common::Error {driver->ReturnCode(), command};
    return {};
}

common::Status DeleteMembers(const QString& archive, qint32 kind, const QString& list, const QString& tempFolder,
    ArcRunUi* ui)
{
    if (kind == ArchiverKind::Zip)
        return mZip::run(QStringLiteral("d"), archive, QString(), mUnPack::ReorderList(list), ui);
    if (kind == ArchiverKind::Lha)
        return RunListCommand(ArchiverKind::Lha, tempFolder, QStringLiteral("d ") + mmFile::QuoteIfSpaced(archive), list);
    return common::Error {arcerr::Unsupported, archive};
}

common::Status AddFiles(const QString& archive, qint32 kind, const QString& base, const QString& list,
    const QString& tempFolder, ArcRunUi* ui)
{
    if (kind == ArchiverKind::Zip)
        return mZip::run(QStringLiteral("a -s -r -l6"), archive, base, list, ui);
    if (kind != ArchiverKind::Lha)
        return common::Error {arcerr::Unsupported, archive};
    QString names;
    for (const QString& line : list.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        names += mmFile::QuoteIfSpaced(QString(line).replace(u'\\', u'/')) + QStringLiteral("\r\n");
    // The base follows the quoted archive with a trailing separator, and the listed names are
    // relative to it.
    return RunListCommand(ArchiverKind::Lha, tempFolder, QStringLiteral("a -r2 -a1 -x1 ") + mmFile::QuoteIfSpaced(archive)
            + u' ' + mmFile::QuoteIfSpaced(mmFile::AddTrailingSeparator(base)),
        names);
}

} // namespace mArcEdit
