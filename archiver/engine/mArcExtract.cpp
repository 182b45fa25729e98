#include "archiver/engine/mArcExtract.h"

#include "archiver/engine/ArchiverState.h"
#include "archiver/engine/ExtractionCommand.h"
#include "archiver/engine/mUnPack.h"
#include "common/mmFile.h"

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
    QString name = memberPath;
    return mmFile::QuoteIfSpaced(name.replace(u'\\', u'/'));
}

// With folders, overwriting nothing: every extraction goes to a new folder.
bool extractInto(quint32 owner, const QString& folder, const QString& list, ArcRunUi* ui)
{
    const ArchiverState& state = TheArchiverState();
    const QString command = ExtractionCommand::For(state.currentKind, {true, false, list.startsWith(u'@')});
    return mUnPack::RunExtraction(owner, command, state.currentArchive, folder, list, ui);
}

} // namespace

QString MakePrivateFolder()
{
    const QString temp = TheArchiverState().tempFolder;
    if (temp.isEmpty())
        return QString();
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
    name.replace(u'\\', u'/');
    const QString cleaned = QDir::cleanPath(name);
    if (name.isEmpty() || QDir::isAbsolutePath(name) || cleaned == QStringLiteral("..")
        || cleaned.startsWith(QStringLiteral("../")))
        return QString();
    const QString base = QFileInfo(folder).canonicalFilePath();
    const QString path = mmFile::AddTrailingSeparator(folder) + cleaned;
    const QFileInfo info(path);
    // A link on the way could lead out: what the path reaches must lie in the folder too.
    const QString reached = info.exists() ? info.canonicalFilePath() : QFileInfo(info.path()).canonicalFilePath();
    if (base.isEmpty() || (!reached.isEmpty() && reached != base && !reached.startsWith(base + u'/')))
        return QString();
    return path;
}

QString ExtractMember(quint32 owner, const QString& memberPath, ArcRunUi* ui)
{
    const QString folder = MakePrivateFolder();
    if (folder.isEmpty() || PathInside(folder, memberPath).isEmpty())
        return QString();
    extractInto(owner, folder, listLine(TheArchiverState().currentKind, memberPath), ui);
    for (QString name : {memberPath, QString(memberPath).replace(u' ', u'_')}) {
        const QString path = PathInside(folder, name);
        if (!path.isEmpty() && QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

bool ExtractListInto(quint32 owner, const QString& folder, const QString& listFile, ArcRunUi* ui)
{
    return extractInto(owner, folder, u'@' + listFile, ui);
}

QStringList ExtractSelection(quint32 owner, const QString& selectionList, const QStringList& keys)
{
    const QString folder = MakePrivateFolder();
    const QString listFile = mUnPack::WriteListFile(selectionList);
    if (folder.isEmpty() || listFile.isEmpty())
        return {};
    ExtractListInto(owner, folder, listFile);
    QFile::remove(listFile);
    QStringList paths;
    for (const QString& key : keys) {
        const QString path = PathInside(folder, mmFile::StripTrailingSeparator(key.mid(1)));
        if (!path.isEmpty() && QFileInfo::exists(path))
            paths << path;
    }
    return paths;
}

} // namespace mArcExtract
