// find-bench names PATTERN FOLDER | find-bench text STRING FOLDER: searches as the find window
// does (its default options) until the last result is in, prints how many were found and quits.
#include "app/find/engine/cFileSearch.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 4 || (std::strcmp(argv[1], "names") != 0 && std::strcmp(argv[1], "text") != 0)) {
        std::fprintf(stderr, "usage: find-bench names PATTERN FOLDER | find-bench text STRING FOLDER\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    FindCriteria criteria;
    criteria.Folders = {QString::fromLocal8Bit(argv[3])};
    if (std::strcmp(argv[1], "names") == 0) {
        criteria.Names = QString::fromLocal8Bit(argv[2]);
    } else {
        criteria.Text = QString::fromLocal8Bit(argv[2]);
        criteria.CaseSensitive = true;
    }
    cFileSearch search;
    FindResults all;
    QObject::connect(&search, &cFileSearch::Listed, [&](const FindResults& results) { all += results; });
    QObject::connect(&search, &cFileSearch::Finished, [&] {
        std::printf("%lld\n", static_cast<long long>(all.size()));
        std::fflush(stdout);
        std::_Exit(0);   // the results are in; tearing them down is not what is measured
    });
    const common::Status started = search.Start(criteria);
    if (!started.ok()) {
        std::fprintf(stderr, "refused: %d %s\n", started.error().code, qPrintable(started.error().detail));
        return 1;
    }
    return app.exec();
}
