#pragma once

#include "common/Result.h"

#include <QString>

// Where the archiver's windows turn a failed operation into words: the text of an error code, in
// a warning box titled as the operation says (a few errors carry a title of their own). A cancel by
// the user and a run that had nothing to do tell nothing.
namespace ArcErrorBox {

struct Message {
    QString text;   // empty: no box
    QString title;
};

Message MessageFor(const common::Error& error, const QString& title);
// Shows the box for a failed status; nothing for a success.
void Show(const common::Status& status, const QString& title);

} // namespace ArcErrorBox
