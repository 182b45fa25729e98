#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>

namespace duopane::test {

// Writes RAR 4 archives (or a first volume) with stored members: no free tool creates RAR, so the tests make
// their own. Members may carry any name, folders and Unix links included.
class RarWriter {
public:
    struct Member {
        QByteArray name;
        QByteArray data;          // a link's target for links
        quint32 mode = 0100644;   // Unix mode: 040755 folder, 0120777 link
        QDateTime when = QDateTime(QDate(2004, 3, 7), QTime(14, 5, 6));
        bool continues = false;   // the data is the first part; the rest is in the next volume
        bool encrypted = false;   // marked so; the data is written as given
        quint8 method = 0x30;     // 0x30 stored, 0x33 normal
    };
    static QByteArray archive(const QList<Member>& members);
};

} // namespace duopane::test
