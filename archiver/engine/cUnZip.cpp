/*
 * Sets up the ZIP driver over UnZip32.DLL. For libraries below version 80, the listing is read by
 * running "-l" and parsing its text instead of going through the shared SetArcFile.
 */
#include "archiver/engine/cUnZip.h"

cUnZip::cUnZip()
    : cArchiverDriver({QStringLiteral("ZIP"), QStringLiteral("UnZip32.DLL"), "UnZip", 81, 324, true, 0, false, 8})
{
}

qint16 cUnZip::SetArcFile(const QString& file)
{
    // Versions 80 and above go through the shared listing. Older ones have their "-l" output
    // parsed, and the answer is the number of entries read.
    if (Version() >= 80)
        return cArchiverDriver::SetArcFile(file);
    setCommandLine(QStringLiteral("-l ") + file);
    return ParseListOutput(OutPut());
}

qint16 cUnZip::ParseListOutput(const QString& output)
{
    // The listing starts empty, so entries from an earlier archive never mix in.
    m_entries.clear();
    const QStringList lines = output.split(QLatin1Char('\n'));
    // The first two lines of the output are skipped as the header, at most 257 entries are read,
    // and the first line starting with fourteen dashes ends the table.
    for (int i = 2; i < lines.size() && i < 2 + 257; ++i) {
        QString rest = lines[i];
        rest.remove(QLatin1Char('\r'));
        if (rest.startsWith(QLatin1String("--------------")))
            break;
        // Eight fields from the right, the rest is the name (which may hold spaces).
        QString fields[8];
        // Each pass cuts the last space-separated word off rest, so fields[0] gets the rightmost
        // word and fields[7] the eighth from the right. For a line "a b" the fields are "b", "a",
        // then six empty ones, and the name is empty.
        for (QString& field : fields) {
            rest = rest.trimmed();
            const int space = rest.lastIndexOf(QLatin1Char(' '));
            field = rest.mid(space + 1);
            rest = space < 0 ? QString() : rest.left(space);
        }
        Entry entry;
        splitName(rest.trimmed(), entry);
        entry.FileCRC = fields[0];
        entry.FileType = fields[1];
        entry.FileAttr = fields[2];
        entry.FILETIME = fields[3];
        entry.FileDate = fields[4];
        entry.FileRatio = fields[5];
        entry.FilePacked = fields[6];
        entry.FileOriginal = fields[7];
        m_entries << entry;
    }
    // At most 257 entries are read, so the count always fits qint16.
    return qint16(m_entries.size());
}
