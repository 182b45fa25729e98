/*
 * Extracts members of a browsed archive into fresh private folders inside the session's temp
 * folder. Each function makes a folder with MakePrivateFolder and runs the kind's extraction
 * command through mUnPack::RunExtraction, with a single-member line or an "@" list file. Every
 * resulting path is then checked with PathInside, which refuses names that climb out through "..",
 * through an absolute path or through a link on disk. A failed extraction removes its folder,
 * unless ExtractSelection still has whole items to hand on.
 */
#include "archiver/engine/mArcExtract.h"

#include "archiver/engine/ArcError.h"
#include "archiver/engine/ArchiverState.h"
#include "archiver/engine/ExtractionCommand.h"
#include "archiver/engine/cArchiveSession.h"
#include "archiver/engine/mUnPack.h"
#include "common/mmFile.h"
#include "platform/archivers/ArchiverApi.h"

#include <QDir>
#include <QFileInfo>

#include <cstdlib>

namespace mArcExtract {

namespace {

QString listLine(qint32 kind, const QString& memberPath)
{
    // ACE chooses members by their full "\" name followed by CR LF; the others take "/" names.
    if (kind == ArchiverKind::Ace)
        return memberPath + QStringLiteral("\r\n");
    // Other kinds get a single name, quoted when spaced, with "/" separators and no CR LF: docs\a
    // b.txt becomes "docs/a b.txt".
    QString name = memberPath;
    return mmFile::QuoteIfSpaced(name.replace(u'\\', u'/'));
}

// With folders, overwriting nothing: every extraction goes to a new folder.
common::Status extractInto(const cArchiveSession& session, const QString& folder, const QString& list, ArcRunUi* ui)
{
    // The third flag follows whether list is an "@" list file, so a single name and a list file
    // each get the matching command form.
    const QString command = ExtractionCommand::For(session.kind, {true, false, list.startsWith(u'@')});
    return mUnPack::RunExtraction(session.kind, command, session.archive, folder, list, ui);
}

} // namespace

QString MakePrivateFolder(const QString& temp)
{
    // No temp folder means no private folder, and the callers then fail with TempFile.
    if (temp.isEmpty())
        return QString();
    // The temp folder is made first, because mkdtemp only creates the last level.
    QDir().mkpath(temp);
    QByteArray pattern = QFile::encodeName(mmFile::AddTrailingSeparator(temp) + QStringLiteral("DPXm-XXXXXX"));
    // mkdtemp picks an unused random name and makes the folder for the user alone.
    if (!mkdtemp(pattern.data()))
        return QString();
    return QFile::decodeName(pattern) + u'/';
}

QString PathInside(const QString& folder, const QString& relative)
{
    QString name = relative;
    // Text check: "\" becomes "/" and the path is cleaned. docs\..\a.txt passes as a.txt, while
    // docs\..\..\x cleans to ../x and is refused, as is any empty or absolute name.
    name.replace(u'\\', u'/');
    const QString cleaned = QDir::cleanPath(name);
    if (name.isEmpty() || QDir::isAbsolutePath(name) || cleaned == QStringLiteral("..")
        || cleaned.startsWith(QStringLiteral("../")))
        return QString();
    // base is empty when folder does not exist on disk, and then no path is accepted.
    const QString base = QFileInfo(folder).canonicalFilePath();
    const QString path = mmFile::AddTrailingSeparator(folder) + cleaned;
    const QFileInfo info(path);
    // A link on the way could lead out: what the path reaches must lie in the folder too.
    const QString reached = info.exists() ? info.canonicalFilePath() : QFileInfo(info.path()).canonicalFilePath();
    // For a path not yet on disk, its parent folder is resolved instead. When neither exists,
    // reached is empty and the text check alone decides.
    if (base.isEmpty() || (!reached.isEmpty() && reached != base && !reached.startsWith(base + u'/')))
        return QString();
    return path;
}

common::Result<QString> ExtractMember(const cArchiveSession& session, const QString& memberPath, ArcRunUi* ui)
{
    const QString folder = MakePrivateFolder(session.tempFolder);
    if (folder.isEmpty())
        return common::Error {arcerr::TempFile, session.tempFolder};
    // The member name is checked before anything is extracted, so a name that would leave the
    // folder fails with CannotOpenOutput without running the library.
    if (PathInside(folder, memberPath).isEmpty())
        return common::Error {arcerr::CannotOpenOutput, memberPath};
    if (const common::Status extracted = extractInto(session, folder, listLine(session.kind, memberPath), ui);
        !extracted) {
        // A failed extraction removes its private folder with whatever it wrote.
        QDir(folder).removeRecursively();
        return extracted.error();
    }
    // The name is tried as given, then with each space as "_", and the first one that is a file
    // inside the folder is answered. A member found under neither name gives NotFound.
    for (QString name : {memberPath, QString(memberPath).replace(u' ', u'_')}) {
        const QString path = PathInside(folder, name);
        if (!path.isEmpty() && QFileInfo(path).isFile())
            return path;
    }
    return common::Error {arcerr::NotFound, memberPath};
}

common::Status ExtractListInto(const cArchiveSession& session, const QString& folder, const QString& listFile,
    ArcRunUi* ui)
{
    // The "@" marks listFile as a list file for the extraction command.
    return extractInto(session, folder, u'@' + listFile, ui);
}

common::Result<QStringList> ExtractSelection(const cArchiveSession& session, const QString& selectionList,
    const QStringList& keys, ArcRunUi* ui)
{
    const QString folder = MakePrivateFolder(session.tempFolder);
    const QString listFile = mUnPack::WriteListFile(session.tempFolder, selectionList);
    // If either temp step fails, the answer is TempFile for the session's temp folder.
    if (folder.isEmpty() || listFile.isEmpty())
        return common::Error {arcerr::TempFile, session.tempFolder};
    const common::Status extracted = ExtractListInto(session, folder, listFile, ui);
    // The list file is removed whatever the extraction gave.
    QFile::remove(listFile);
    QStringList paths;
    for (const QString& key : keys) {
        const QString path = PathInside(folder, mmFile::StripTrailingSeparator(key.mid(1)));
        if (!path.isEmpty() && QFileInfo::exists(path))
            paths << path;
    }
    // What came out whole is handed on, unless the user stopped the run.
    if (!extracted && (paths.isEmpty() || extracted.error().code == arcerr::UserCancel)) {
        QDir(folder).removeRecursively();
        return extracted.error();
    }
    // A run that failed partway still answers the items that exist, and its error is not passed
    // on.
    return paths;
}

} // namespace mArcExtract
