#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

class ArcRunUi;

// Members of the browsed archive brought out to disk: each extraction goes to a private
// folder of its own (made with an unpredictable name, for the user alone) inside the
// archiver's temp folder, and a name from the archive is never followed out of that folder.
namespace mArcExtract {

// A new private folder (with a trailing "/") inside the temp folder; empty when none can be made.
QString MakePrivateFolder();

// folder + relative when that stays inside folder by its text and on disk (no "..", no absolute
// name, no link on the way that leads out); empty otherwise.
QString PathInside(const QString& folder, const QString& relative);

// Extracts one member (its path below the root with "\" separators, as docs\a b.txt) of the
// current archive into a new private folder; the file made, or empty. When the library stored
// the name with "_" for its spaces, that file is the one answered. A long extraction shows its
// progress through ui, when given.
QString ExtractMember(quint32 owner, const QString& memberPath, ArcRunUi* ui = nullptr);

// Extracts the members a list file names (with their folders) into folder.
bool ExtractListInto(quint32 owner, const QString& folder, const QString& listFile, ArcRunUi* ui = nullptr);

// Extracts a selection list (mUnPack::SelectionList of keys) into a new private folder and
// answers the paths the selected items themselves have there, those that exist.
QStringList ExtractSelection(quint32 owner, const QString& selectionList, const QStringList& keys);

} // namespace mArcExtract
