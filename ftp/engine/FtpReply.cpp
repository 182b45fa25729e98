/*
 * Splits a control line into reply code and text; lines that are not final replies keep code 0.
 */
#include "ftp/engine/FtpReply.h"

FtpReply FtpReply::FromLine(const QString& line)
{
    FtpReply reply;
    reply.text = line;
    // Continuation lines such as "220-Welcome" and short lines return with code 0.
    if (line.size() < 4 || line[3] != QLatin1Char(' '))
        return reply;
    int code = 0;
    for (int i = 0; i < 3; ++i) {
        // Only ASCII digits count, since QChar::isDigit accepts other scripts' digits.
        if (!line[i].isDigit() || line[i].unicode() > 127)
            return reply;
        code = code * 10 + (line[i].unicode() - '0');
    }
    // "000" to "099" are no replies a server may give.
    reply.code = code >= 100 ? code : 0;
    return reply;
}
