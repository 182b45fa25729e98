/*
 * Reads RAR 4 and RAR 5 archives through libarchive and works out which files make up a
 * multi-volume set, so reading starts from the first volume.
 */
#include "platform/archivers/unrar32/RarFormat.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <archive.h>

namespace arckit {

void RarFormat::enableFormats(struct archive* reader) const
{
    archive_read_support_format_rar(reader);
    archive_read_support_format_rar5(reader);
}

QStringList RarFormat::volumesOf(const QString& archive) const
{
    static const QRegularExpression partName(QStringLiteral("^(.*\\.part)(\\d+)(\\.rar)$"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList volumes;
    if (const QRegularExpressionMatch part = partName.match(archive); part.hasMatch()) {
        // The number keeps its width: from x.part02.rar the loop tries x.part01.rar, x.part02.rar
        // and so on, stopping at the first that is not a file.
        const int digits = int(part.captured(2).size());
        for (int n = 1;; ++n) {
            const QString volume = part.captured(1) + QStringLiteral("%1").arg(n, digits, 10, QLatin1Char('0')) + part.captured(3);
            if (!QFileInfo(volume).isFile())
                break;
            volumes << volume;
        }
        // If the run from volume 1 does not reach the opened file, for example when part01 is
        // missing, the file is read alone.
        return volumes.contains(archive) ? volumes : QStringList {archive};
    }
    // The old naming: x.rar, then x.r00, x.r01 ...
    if (archive.endsWith(QLatin1String(".rar"), Qt::CaseInsensitive)) {
        volumes << archive;
        // x.rar gives the stem x.r, then x.r00, x.r01 and so on. The letter is upper case only
        // when the name ends in .RAR.
        const QString stem = archive.left(archive.size() - 3) + (archive.endsWith(QLatin1String(".RAR")) ? u'R' : u'r');
        for (int n = 0; n < 1000 && QFileInfo(stem + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'))).isFile(); ++n)
            volumes << stem + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    }
    // A name that fits neither pattern is read alone.
    return volumes.isEmpty() ? QStringList {archive} : volumes;
}

int RarFormat::run(const QByteArray& command, ArcOutput& output)
{
    return runSwitchCommand(command, {"-u"}, output);
}

} // namespace arckit
