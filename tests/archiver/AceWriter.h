#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

namespace duopane::test {

// An ACE archive of stored members (name with "\" separators, data), each dated 2004-03-07
// 17:30:08: no free tool creates ACE, so the tests write their own.
QByteArray aceArchive(const QList<QPair<QByteArray, QByteArray>>& members);

} // namespace duopane::test
