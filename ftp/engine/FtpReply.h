#pragma once

#include <QString>

// One line of a server reply with its meaning taken apart from its framing: the code of a final
// line ("226 Done"), or no code for the lines a multi-line reply ("220-…") has before its last.
struct FtpReply {
    int code = 0;
    QString text;

    static FtpReply FromLine(const QString& line);

    bool IsFinal() const { return code != 0; }
    bool IsPreliminary() const { return code >= 100 && code < 200; }
    bool IsError() const { return code >= 400; }
};
