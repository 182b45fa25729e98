/*
 * Helpers the find tests share. searchToEnd starts one cFileSearch, waits until it signals
 * Finished, and collects every batch it sends through Listed and Problems into a SearchOutcome,
 * along with the stopped flag. paths and problemPaths turn that outcome into sorted paths relative
 * to a root, ready to compare with expected lists. criteriaFor builds the criteria for a single
 * folder.
 */
#include "tests/find/FindTrees.h"

#include "app/find/engine/cFileSearch.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

namespace duopane::test {

namespace {

QString below(const QString& path, const QString& root)
{
    // Strips root only when the path starts with it, so a result outside root appears whole in a
    // failure message; for example "/t/names/sub/e.txt" under "/t/names/" gives "sub/e.txt".
    return path.startsWith(root) ? path.mid(root.size()) : path;
}

} // namespace

QStringList SearchOutcome::paths(const QString& root) const
{
    QStringList list;
    for (const FindResult& result : results)
        list.append(below(result.Path(), root));
    // Sorting makes the comparison independent of the order in which the threads deliver results.
    list.sort();
    return list;
}

QStringList SearchOutcome::problemPaths(const QString& root) const
{
    QStringList list;
    for (const FindProblem& problem : problems)
        list.append(below(problem.Path, root));
    list.sort();
    return list;
}

SearchOutcome searchToEnd(const FindCriteria& criteria)
{
    cFileSearch search;
    SearchOutcome outcome;
    bool finished = false;
    // The three connections are made before Start, so no early batch is missed.
    QObject::connect(&search, &cFileSearch::Listed, [&](const FindResults& results) { outcome.results += results; });
    QObject::connect(&search, &cFileSearch::Problems, [&](const FindProblems& problems) { outcome.problems += problems; });
    QObject::connect(&search, &cFileSearch::Finished, [&](bool stopped) {
        outcome.stopped = stopped;
        finished = true;
    });
    const common::Status started = search.Start(criteria);
    EXPECT_TRUE(started.ok()) << (started.ok() ? 0 : started.error().code);
    if (started.ok()) {
        EXPECT_TRUE(waitUntil([&] { return finished; }));
    }
    // The search's own count must equal what arrived, so no batch was lost or delivered twice.
    EXPECT_EQ(search.Count(), outcome.results.size());
    return outcome;
}

FindCriteria criteriaFor(const QString& folder, const QString& names)
{
    FindCriteria criteria;
    criteria.Folders = {folder};
    criteria.Names = names;
    return criteria;
}

} // namespace duopane::test
