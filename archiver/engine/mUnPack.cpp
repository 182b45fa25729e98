#include "archiver/engine/mUnPack.h"

#include "archiver/engine/ArchiverDrivers.h"
#include "archiver/engine/ArchiverState.h"
#include "archiver/engine/ExtractionProgress.h"
#include "archiver/engine/cUnAce.h"
#include "common/mmFile.h"
#include "platform/core/DoEvents.h"
#include "platform/prompt/SystemMessageBox.h"

#include <QFileInfo>

#include <optional>

namespace mUnPack {

namespace {

QStringList lines(const QString& list)
{
    return list.split(QStringLiteral("\r\n"));
}

// Every kind tells a failed extraction the same way: the return code's text in one box. A run
// the user cancelled needs no box.
bool reportOutcome(qint32 code)
{
    if (code != arcerr::Ok && code != arcerr::UserCancel)
        platform::SystemMessageBox(cArchiverDriver::ErrorText(code), QStringLiteral("Extraction Message"),
            platform::MB_OK | platform::MB_ICONWARNING);
    platform::DoEvents();
    return code == arcerr::Ok;
}

} // namespace

QString WriteListFile(const QString& text)
{
    const QString path = mmFile::TempFileName(TheArchiverState().tempFolder, QStringLiteral("DPX"));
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
        if (mmFile::IsFolder(folder + name))
            kept << mmFile::QuoteIfSpaced(name + folderSuffix);
        else if (mmFile::IsFile(folder + name))
            kept << mmFile::QuoteIfSpaced(name);
    }
    return kept.join(QStringLiteral("\r\n"));
}

bool RunExtraction(quint32 owner, const QString& command, const QString& archive, const QString& target,
    const QString& list, ArcRunUi* ui)
{
    if (TheArchiverState().currentKind == ArchiverKind::Ace) {
        const int count = cUnAce().ACEExtract(archive, target, list, command.toUpper() == QStringLiteral("-D"));
        return reportOutcome(count < 0 ? arcerr::CannotOpenArchive : arcerr::Ok);
    }
    auto driver = CreateArchiverDriver(TheArchiverState().currentKind);
    if (!driver)
        return false;
    driver->sethWnd(owner);
    driver->setCursorMode(false);
    driver->setBackGroundMode(true);
    std::optional<ExtractionProgress> progress;
    if (ui) {
        progress.emplace(*ui, archive);
        driver->setCommandProgress([&progress](const QString& member, qint64 done, qint64 total) {
            return progress->Report(member, done, total);
        });
    }
    const QString folder = mmFile::AddTrailingSeparator(target).trimmed();
    driver->setCommandLine(command + u' ' + mmFile::QuoteIfSpaced(archive) + u' ' + mmFile::QuoteIfSpaced(folder)
        + u' ' + list);
    progress.reset();
    return reportOutcome(driver->ReturnCode());
}

} // namespace mUnPack
