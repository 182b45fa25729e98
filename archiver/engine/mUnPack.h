#pragma once

#include "common/Result.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

class ArcRunUi;

// The list files and lists the archive browser, the packers and the extraction share. Lists
// are names separated by CR LF.
namespace mUnPack {

// A new file "DPX*.tmp" in the temp folder holding text + CR LF; empty when it cannot be written.
QString WriteListFile(const QString& tempFolder, const QString& text);

// The list of the browser's selected item keys (\docs\ for a folder, \docs\a.txt for a file):
// no leading "\", folders as docs/*.*, quoted when spaced, "/" separators, each + CR LF.
QString SelectionList(const QStringList& keys);

// The non-empty lines without "*.*" first, then those with it, each followed by CR LF.
QString ReorderList(const QString& list);

// The lines naming an existing folder (given the suffix) or file under base, trimmed and
// quoted when spaced, joined by CR LF without a trailing one; other lines are dropped.
QString PackingList(const QString& base, const QString& list, const QString& folderSuffix);

// The extraction runner: hands an extraction command to the driver of the kind as command +
// archive + target\ + list. With ui, a long extraction shows its progress there and can be
// cancelled (the members written whole stay, the one in work goes). A failure comes back as the
// driver's code; the window says what it means.
common::Status RunExtraction(qint32 kind, const QString& command, const QString& archive, const QString& target,
    const QString& list, ArcRunUi* ui = nullptr);

} // namespace mUnPack
