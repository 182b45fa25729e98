#pragma once

#include <QByteArray>

namespace arckit {

bool isUtf8(const QByteArray& bytes);
// Names written by DOS and Windows packers in Japanese (CP932, Shift-JIS): as UTF-8 when the bytes
// are not UTF-8 already and read cleanly as CP932, else unchanged. changed tells which.
QByteArray cp932AsUtf8(const QByteArray& bytes, bool* changed = nullptr);

} // namespace arckit
