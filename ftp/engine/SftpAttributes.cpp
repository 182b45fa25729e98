/*
 * Renders SFTP permission bits as the ten-character mode text of a Unix listing: a kind letter,
 * then read, write and execute for owner, group and others.
 */
#include "ftp/engine/SftpAttributes.h"

namespace {

QChar kindLetter(quint32 mode)
{
    // The file-type bits as in stat's st_mode: folder, link, character device, block device, FIFO,
    // socket; any other kind shows "-".
    switch (mode & 0170000) {
    case 0040000: return QLatin1Char('d');
    case 0120000: return QLatin1Char('l');
    case 0020000: return QLatin1Char('c');
    case 0060000: return QLatin1Char('b');
    case 0010000: return QLatin1Char('p');
    case 0140000: return QLatin1Char('s');
    default: return QLatin1Char('-');
    }
}

// The execute place of one class of users, with the set-id or sticky bit shown there.
QChar executeLetter(bool execute, bool special, char specialLetter)
{
    if (!special)
        return execute ? QLatin1Char('x') : QLatin1Char('-');
    // A set-id or sticky bit without execute shows the capital letter: 's' becomes 'S', 't'
    // becomes 'T'.
    return execute ? QLatin1Char(specialLetter) : QLatin1Char(char(specialLetter - 'a' + 'A'));
}

} // namespace

QString SftpAttributes::modeText() const
{
    if (!has(HasPermissions))
        return {};
    const quint32 m = permissions;
    QString text(10, QLatin1Char('-'));
    text[0] = kindLetter(m);
    const char* rw = "rw";
    for (int who = 0; who < 3; ++who) {
        // The owner's bits sit at shift 6, the group's at 3, the others' at 0: 0100644 gives
        // "-rw-r--r--", 04755 gives "-rwsr-xr-x".
        const int shift = 6 - 3 * who;
        if (m & (04u << shift))
            text[1 + 3 * who] = QLatin1Char(rw[0]);
        if (m & (02u << shift))
            text[2 + 3 * who] = QLatin1Char(rw[1]);
        const quint32 specialBit = who == 0 ? 04000u : who == 1 ? 02000u : 01000u;
        text[3 + 3 * who] = executeLetter(m & (01u << shift), m & specialBit, who == 2 ? 't' : 's');
    }
    return text;
}
