#pragma once

#include "app/find/engine/FindCriteria.h"
#include "app/find/engine/FindResult.h"

#include <QStringList>

namespace duopane::test {

struct SearchOutcome {
    FindResults results;
    FindProblems problems;
    bool stopped = false;
    // The results' paths below root, sorted ("sub/a.txt", "pack.zip\docs\b.txt").
    QStringList paths(const QString& root) const;
    QStringList problemPaths(const QString& root) const;
};

// Runs a search to its end with the event loop running, as the window does.
SearchOutcome searchToEnd(const FindCriteria& criteria);
// Criteria for one folder with the defaults of the window.
FindCriteria criteriaFor(const QString& folder, const QString& names = {});

} // namespace duopane::test
