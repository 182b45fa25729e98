#include "archiver/engine/mArcEdit.h"

#include "archiver/engine/ArchiverDrivers.h"
#include "archiver/engine/ArchiverState.h"
#include "archiver/engine/mUnPack.h"
#include "archiver/engine/mZip.h"
#include "common/mmFile.h"
#include "platform/prompt/SystemMessageBox.h"

#include <QFile>

namespace mArcEdit {

bool RunListCommand(qint32 kind, quint32 owner, const QString& command, const QString& lines, const QString& title)
{
    auto driver = CreateArchiverDriver(kind);
    if (!driver)
        return false;
    const QString listFile = mUnPack::WriteListFile(lines);
    if (listFile.isEmpty())
        return false;
    driver->sethWnd(owner);
    driver->setCursorMode(false);
    driver->setBackGroundMode(true);
    driver->setCommandLine(command + QStringLiteral(" @") + listFile);
    QFile::remove(listFile);
    if (driver->ReturnCode() == 0)
        return true;
    platform::SystemMessageBox(driver->ErrString(), title, platform::MB_OK | platform::MB_ICONWARNING);
    return false;
}

namespace {

bool runLha(const QString& command, const QString& lines, const QString& title)
{
    return RunListCommand(ArchiverKind::Lha, 0, command, lines, title);
}

} // namespace

bool DeleteMembers(const QString& archive, qint32 kind, const QString& list, ArcRunUi* ui)
{
    if (kind == ArchiverKind::Zip)
        return mZip::run(QStringLiteral("d"), archive, QString(), mUnPack::ReorderList(list), ui);
    if (kind == ArchiverKind::Lha)
        return runLha(QStringLiteral("d ") + mmFile::QuoteIfSpaced(archive), list, QStringLiteral("Arcvault"));
    return false;
}

bool AddFiles(const QString& archive, qint32 kind, const QString& base, const QString& list, ArcRunUi* ui)
{
    if (kind == ArchiverKind::Zip)
        return mZip::run(QStringLiteral("a -s -r -l6"), archive, base, list, ui);
    if (kind != ArchiverKind::Lha)
        return false;
    QString names;
    for (const QString& line : list.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        names += mmFile::QuoteIfSpaced(QString(line).replace(u'\\', u'/')) + QStringLiteral("\r\n");
    return runLha(QStringLiteral("a -r2 -a1 -x1 ") + mmFile::QuoteIfSpaced(archive) + u' '
            + mmFile::QuoteIfSpaced(mmFile::AddTrailingSeparator(base)),
        names, QStringLiteral("LHA Message"));
}

} // namespace mArcEdit
