#pragma once

#include "platform/archivers/ArchiverApi.h"

#include <QByteArray>
#include <QtGlobal>

// The progress handler the library's user set, one per library and thread: a command reports to
// the handler set on the thread that runs it.
namespace arckit {

void setProgressHandler(ArcProgressFn handler, void* context);
// Tells the handler how far the command is; false when it asks to stop.
bool reportProgress(const QByteArray& member, qint64 done, qint64 total);

} // namespace arckit
