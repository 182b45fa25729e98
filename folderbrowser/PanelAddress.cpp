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
    static const QRegularExpression pattern(QStringLiteral("^[0-9][0-9.,]* (BYTES|KB|MB)$"));
    return pattern.match(upperText).hasMatch();
}

QString FtpParent(const QString& address)
{
    return mmFile::StripTrailingSeparator(mmFile::ParentPart(mmFile::StripTrailingSeparator(address)));
}

bool SamePath(const QString& a, const QString& b)
{
    return !a.isEmpty() && QDir::cleanPath(a) == QDir::cleanPath(b);
}

} // namespace panel
