#pragma once

#include "app/find/engine/FindCriteria.h"

#include <QList>
#include <QString>

// The last ten searches, newest first, kept in the user's hive ("Find", values Search1..Search10)
// so they outlive the window and the program. A search run again moves to the front.
class cFindHistory {
public:
    static constexpr int Kept = 10;

    static QList<FindCriteria> Load();
    // Puts the search at the front (once) and writes the list; the list as it now stands.
    static QList<FindCriteria> Remember(const FindCriteria& criteria);
    // One line for the list of earlier searches: names, text and (with folders) where.
    static QString Describe(const FindCriteria& criteria, bool folders = true);

    static QString ToText(const FindCriteria& criteria);
    static FindCriteria FromText(const QString& text);
};
