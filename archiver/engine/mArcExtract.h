#pragma once

#include "common/Result.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

class ArcRunUi;
struct cArchiveSession;

// Members of the browsed archive brought out to disk: each extraction goes to a private
// folder of its own (made with an unpredictable name, for the user alone) inside the
// session's temp folder, and a name from the archive is never followed out of that folder.
// The extractions take long for big members: they run on a worker, ui carrying their progress.
namespace mArcExtract {

// A new private folder (with a trailing "/") inside the temp folder; empty when none can be made.
QString MakePrivateFolder(const QString& tempFolder);

// folder + relative when that stays inside folder by its text and on disk (no "..", no absolute
// name, no link on the way that leads out); empty otherwise.
QString PathInside(const QString& folder, const QString& relative);

// Extracts one member (its path below the root with "\" separators, as docs\a b.txt) of the
// session's archive into a new private folder; the file made. When the library stored the name
// with "_" for its spaces, that file is the one answered.
common::Result<QString> ExtractMember(const cArchiveSession& session, const QString& memberPath, ArcRunUi* ui = nullptr);

// Extracts the members a list file names (with their folders) into folder.
common::Status ExtractListInto(const cArchiveSession& session, const QString& folder, const QString& listFile,
    ArcRunUi* ui = nullptr);

// Extracts a selection list (mUnPack::SelectionList of keys) into a new private folder and
// answers the paths the selected items themselves have there, those that exist.
common::Result<QStringList> ExtractSelection(const cArchiveSession& session, const QString& selectionList,
    const QStringList& keys, ArcRunUi* ui = nullptr);

} // namespace mArcExtract
