/*
 * Small address rules for the panel: web and size texts are recognised by prefix and pattern, and
 * FTP parents are found by stripping separators. Facts about an address come from one call, a walk
 * climbs to the nearest folder that exists, and paths are compared after cleaning.
 */
#include "folderbrowser/PanelAddress.h"

#include "common/mmFile.h"

#include <QDir>
#include <QRegularExpression>

namespace panel {

bool IsWebAddress(const QString& text)
{
    return text.startsWith(u"http://", Qt::CaseInsensitive) || text.startsWith(u"https://", Qt::CaseInsensitive);
}

bool IsSizeText(const QString& upperText)
{
    // Static, so the pattern is compiled once; the units match only in capitals, which is why the
    // caller passes upper-case text.
    static const QRegularExpression pattern(QStringLiteral("^[0-9][0-9.,]* (BYTES|KB|MB)$"));
    return pattern.match(upperText).hasMatch();
}

QString FtpParent(const QString& address)
{
    return mmFile::StripTrailingSeparator(mmFile::ParentPart(mmFile::StripTrailingSeparator(address)));
}

AddressFacts FactsOf(const QString& address)
{
    AddressFacts facts;
    facts.folder = mmFile::IsFolder(address);
    facts.file = !facts.folder && mmFile::IsFile(address);
    facts.parentIsFolder = mmFile::IsFolder(mmFile::ParentPart(address));
    if (facts.file && mmFile::IsUrlShortcut(address))
        facts.shortcutTarget = mmFile::UrlOfShortcut(address);
    return facts;
}

QString NearestFolder(const QString& path)
{
    QString parent = mmFile::ParentPart(mmFile::StripTrailingSeparator(path));
    // Stops at the top, where a path is its own parent, so a path with nothing existing above it
    // cannot loop forever.
    while (!parent.isEmpty() && !mmFile::IsFolder(parent) && parent != mmFile::ParentPart(mmFile::StripTrailingSeparator(parent)))
        parent = mmFile::ParentPart(mmFile::StripTrailingSeparator(parent));
    if (parent.isEmpty() || !mmFile::IsFolder(parent))
        parent = QDir::homePath() + u'/';
    return parent;
}

bool SamePath(const QString& a, const QString& b)
{
    // An empty a never matches, not even an empty b.
    return !a.isEmpty() && QDir::cleanPath(a) == QDir::cleanPath(b);
}

} // namespace panel
